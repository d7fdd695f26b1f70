#include "shell/start_check.h"

#include "download/eram_layout.h"
#include "link/command_set.h"
#include "model/system_error.h"
#include "storage/key_check.h"
#include "storage/load_sections.h"
#include "storage/program_settings.h"

#include <cstdio>

namespace kvx {

void CheckProgramTables() {
    load::LoadSections();
    load::CheckKeyStems();
    CommandCatalogue();
    EramLayout();
    ProgramSettings();
}

bool TablesHoldAtStart(const std::function<void()>& check) {
    try {
        check();
        return true;
    } catch (...) {
        const KvxError error = CurrentError();
        std::fprintf(stderr, "kvxprog: %s\n", qPrintable(error.description()));
        ShowSystemError(error, QStringLiteral("KVXMain"), QStringLiteral("main"),
                        QStringLiteral("checking the program's tables"));
        return false;
    }
}

} // namespace kvx
