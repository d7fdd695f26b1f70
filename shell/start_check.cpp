#include "shell/start_check.h"

#include "download/eram_layout.h"
#include "editors/alarms/alarms_logic.h"
#include "editors/analog/analog_logic.h"
#include "editors/courtesy/courtesy_logic.h"
#include "editors/dtmf/dtmf_logic.h"
#include "editors/id/id_logic.h"
#include "editors/macros/macros_logic.h"
#include "editors/messages/message_macros_logic.h"
#include "editors/portswitches/portswitches_logic.h"
#include "editors/scheduler/scheduler_logic.h"
#include "editors/specialcodes/specialcodes_logic.h"
#include "editors/timers/timers_logic.h"
#include "link/command_set.h"
#include "model/system_error.h"
#include "storage/key_check.h"
#include "storage/load_sections.h"
#include "storage/program_settings.h"

#include <cstdio>

namespace kvx {

namespace {

// Builds the editor's logic (its table, with the checks its constructor makes) and holds its
// declared names against the table.
template <typename Logic> void checkEditor(std::span<const DeclaredName> declared) {
    Logic().checkDeclaredNames(declared);
}

} // namespace

void CheckEditorTables() {
    checkEditor<TimersLogic>(TimersNames::All);
    checkEditor<CourtesyLogic>(CourtesyNames::All);
    checkEditor<MacrosLogic>(MacrosNames::All);
    checkEditor<SchedulerLogic>(SchedulerNames::All);
    checkEditor<AnalogLogic>(AnalogNames::All);
    checkEditor<IDLogic>(IDNames::All);
    checkEditor<MessageMacrosLogic>(MessageMacrosNames::All);
    checkEditor<DTMFLogic>(DTMFNames::All);
    checkEditor<AlarmsRemoteLogic>(AlarmsNames::All);
    checkEditor<SpecialCodesLogic>(SpecialCodesNames::All);
    checkEditor<PortSwitchesLogic>(PortSwitchesNames::All);
    // The option pairs' "0" buttons the window names name rows of the table.
    for (const DeclaredName& d : PortSwitchesNames::All)
        if (!d.kind) PortSwitchesLogic::Row(ControlName(d.text));
}

void CheckProgramTables() {
    load::LoadSections();
    load::CheckKeyStems();
    CommandCatalogue();
    EramLayout();
    ProgramSettings();
    CheckEditorTables();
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
