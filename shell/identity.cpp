/*
 * Joins the program's major, minor and revision numbers into the text users see.
 */
#include "shell/identity.h"

#include "model/tables/program_init.h"

namespace kvx {

QString DisplayedVersion() {
    return QStringLiteral("Version %1.%2.%3")
        .arg(ProgramVersionMajor)
        .arg(ProgramVersionMinor)
        .arg(ProgramVersionRevision);
}

} // namespace kvx
