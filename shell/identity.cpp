#include "shell/identity.h"

namespace kvx {

QString DisplayedVersion() {
    return QStringLiteral("Version %1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString ProgramVersionText() {
    return QStringLiteral("%1.%2%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString SupportedFirmwarePrefixText() {
    return QStringLiteral("%1%2").arg(VersionMajor).arg(VersionMinor);
}

} // namespace kvx
