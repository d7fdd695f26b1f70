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
#include "storage/file_load.h"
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
#define KVX_CHECK_EDITOR(id, Logic, Names, Window) checkEditor<Logic>(Names::All);
    KVX_EDITORS(KVX_CHECK_EDITOR)
#undef KVX_CHECK_EDITOR
    // The option pairs' "0" buttons the window names name rows of the table.
    for (const DeclaredName& d : PortSwitchesNames::All)
        if (!d.kind) PortSwitchesLogic::Row(ControlName(d.text));
}

SettingPlaces ProgramSettingPlaces() {
    return {LoadChecks, CommandsSend, SettingsNotSent(), ImageFeeds, SettingsOutsideTheImage()};
}

namespace {

KvxError settingWithout(const DatabaseKey& key, const QString& what) {
    return KvxError(err::SubscriptOutOfRange,
                    QStringLiteral("Setting \"%1\" %2").arg(QLatin1String(key.name), what));
}

// A place some settings are left out of on purpose: `has` says whether the place has the
// setting, `listed` names those it leaves out with the reason.
void checkPlace(const DatabaseKey& key, const std::function<bool(const DatabaseKey&)>& has,
                const std::vector<SettingReason>& listed, const QString& place,
                const QString& leftOut) {
    const SettingReason* reason = nullptr;
    for (const SettingReason& r : listed)
        if (&RequireSetting(QLatin1String(r.setting)) == &key) reason = &r;
    if (has(key) && reason)
        throw settingWithout(key, QStringLiteral("is listed as %1 (%2), yet it has a %3")
                                      .arg(leftOut, QLatin1String(reason->reason), place));
    if (!has(key) && !reason)
        throw settingWithout(
            key, QStringLiteral("has no %1 and is not listed as %2").arg(place, leftOut));
}

} // namespace

void CheckSettingPlaces(const SettingPlaces& places) {
    for (const std::vector<SettingReason>* listed : {&places.notSent, &places.outsideImage})
        for (const SettingReason& r : *listed) RequireSetting(QLatin1String(r.setting));
    for (const DatabaseKey& key : DatabaseKeys()) {
        if (key.kind != KeyKind::Setting) continue;
        if (!places.loaded(key)) throw settingWithout(key, QStringLiteral("has no load check"));
        checkPlace(key, places.sent, places.notSent, QStringLiteral("command row"),
                   QStringLiteral("not sent"));
        checkPlace(key, places.inImage, places.outsideImage,
                   QStringLiteral("field in the memory image"),
                   QStringLiteral("outside the image"));
    }
}

void CheckProgramTables() {
    load::LoadSections();
    load::CheckKeyStems();
    CommandCatalogue();
    EramLayout();
    ProgramSettings();
    CheckEditorTables();
    CheckSettingPlaces();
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
