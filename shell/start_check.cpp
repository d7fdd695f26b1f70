/*
 * Builds the program's tables and holds each setting of the key registry against the places that
 * load, send, store and edit it. CheckProgramTables runs the steps in order and lets the first
 * exception through; TablesHoldAtStart turns that into a message and false. The places arrive as a
 * SettingPlaces value, so the comparison also works on places other than the program's own.
 * Settings are matched by address, of the registry entry or of the first element in the model, not
 * by comparing names.
 */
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

#include <QSet>
#include <cstdio>

namespace kvx {

namespace {

// Builds the editor's logic (its table, with the checks its constructor makes) and holds its
// declared names against the table.
template <typename Logic> void checkEditor(std::span<const DeclaredName> declared) {
    // The temporary's constructor runs first, so a table it rejects throws before a declared name
    // is compared.
    Logic().checkDeclaredNames(declared);
}

} // namespace

void CheckEditorTables() {
// KVX_EDITORS expands this for the editors it lists; id and Window go unused, so no window is
// created.
#define KVX_CHECK_EDITOR(id, Logic, Names, Window) checkEditor<Logic>(Names::All);
    KVX_EDITORS(KVX_CHECK_EDITOR)
#undef KVX_CHECK_EDITOR
    // The option pairs' "0" buttons the window names name rows of the table.
    for (const DeclaredName& d : PortSwitchesNames::All)
        if (!d.kind) PortSwitchesLogic::Row(ControlName(d.text));
}

// The values must follow the member order of SettingPlaces. The three reason lists share a type,
// so swapping two would compile and excuse settings from the wrong place.
SettingPlaces ProgramSettingPlaces() {
    return {LoadChecks,
            CommandsSend,
            SettingsNotSent(),
            ImageFeeds,
            SettingsOutsideTheImage(),
            EditorsEdit,
            SettingsEditedOtherwise()};
}

namespace {

// The rows of the editor's table that have a control: what they edit, told apart by the
// model's storage of the setting's first element.
template <typename Logic> void addEdited(QSet<const QString*>& edited) {
    const Logic logic;
    for (const Field& row : logic.fields())
        if (row.kind != FieldKind::Value && row.setting.at) edited.insert(&row.setting(M, 1));
}

} // namespace

bool EditorsEdit(const DatabaseKey& key) {
    // Filled on the first call and kept. A match needs key.value(1) to refer to the same storage
    // in the model as the row's setting, which holds only while that storage stays where it is.
    static const QSet<const QString*> edited = [] {
        QSet<const QString*> settings;
#define KVX_EDITED_BY(id, Logic, Names, Window) addEdited<Logic>(settings);
        KVX_EDITORS(KVX_EDITED_BY)
#undef KVX_EDITED_BY
        return settings;
    }();
    return edited.contains(&key.value(1));
}

namespace {

KvxError settingWithout(const DatabaseKey& key, const QString& what) {
    return KvxError(err::SubscriptOutOfRange,
                    QStringLiteral("Setting \"%1\" %2").arg(QLatin1String(key.name), what));
}

using Place = std::function<bool(const DatabaseKey&, int element)>;

// A place some settings, or some of their elements, are left out of on purpose: `has` says
// whether the place has an element of the setting, `listed` names those it leaves out with
// the reason.
void checkPlace(const DatabaseKey& key, const Place& has, const std::vector<SettingReason>& listed,
                const QString& place, const QString& leftOut) {
    // Stays null when the setting is not listed, and then every element must be present.
    const SettingReason* reason = nullptr;
    for (const SettingReason& r : listed)
        if (&RequireSetting(QLatin1String(r.setting)) == &key) reason = &r;
    // A start element outside 1 to the dimension would excuse nothing or make no sense: with 5
    // elements, from 6 is refused here, since the loop below would never reach it.
    if (reason && (reason->from < 1 || reason->from > key.dimension))
        throw settingWithout(key, QStringLiteral("is listed as %1 from element %2, which it "
                                                 "does not have (%3)")
                                      .arg(leftOut)
                                      .arg(reason->from)
                                      .arg(QLatin1String(reason->reason)));
    int missing = 0;
    int firstMissing = 0;
    // With 5 elements listed from 4, elements 1 to 3 must be present and 4 and 5 absent. A present
    // 4 throws at once; an absent 2 is only counted, so the message can tell a gap from a setting
    // missing altogether.
    for (int element = 1; element <= key.dimension; ++element) {
        const bool listedHere = reason && element >= reason->from;
        const bool present = has(key, element);
        if (present && listedHere) {
            // From 1 means the whole setting is listed, so the message leaves out element numbers.
            if (reason->from == 1)
                throw settingWithout(key, QStringLiteral("is listed as %1 (%2), yet it has a %3")
                                              .arg(leftOut, QLatin1String(reason->reason), place));
            throw settingWithout(key, QStringLiteral("is listed as %1 from element %2 (%3), yet "
                                                     "element %4 has a %5")
                                          .arg(leftOut)
                                          .arg(reason->from)
                                          .arg(QLatin1String(reason->reason))
                                          .arg(element)
                                          .arg(place));
        }
        // The increment runs only for an unexcused gap, and its old value is 0 just once, so
        // firstMissing keeps the lowest such element.
        if (!present && !listedHere && missing++ == 0) firstMissing = element;
    }
    // Reached with equality only if no element is present or excused; a setting of one element
    // therefore gets this message and not the one about element 1.
    if (missing == key.dimension)
        throw settingWithout(
            key, QStringLiteral("has no %1 and is not listed as %2").arg(place, leftOut));
    if (missing)
        throw settingWithout(key, QStringLiteral("has no %1 for element %2 and is not listed as %3")
                                      .arg(place)
                                      .arg(firstMissing)
                                      .arg(leftOut));
}

// A place that has a setting whole or not at all.
Place wholly(const std::function<bool(const DatabaseKey&)>& has) {
    // The element is ignored, so all elements get the same answer. Entries for such a place must
    // therefore start at element 1: from 3, either the listed elements would be present or the
    // first two would be missing.
    return [has](const DatabaseKey& key, int) { return has(key); };
}

} // namespace

void CheckSettingPlaces(const SettingPlaces& places) {
    // Resolves the listed names before judging a setting, so a name that is no setting is reported
    // ahead of other mismatches.
    for (const std::vector<SettingReason>* listed :
         {&places.notSent, &places.outsideImage, &places.editedOtherwise})
        for (const SettingReason& r : *listed) RequireSetting(QLatin1String(r.setting));
    for (const DatabaseKey& key : DatabaseKeys()) {
        if (key.kind != KeyKind::Setting) continue;
        // Loading has no list of exceptions, unlike the three places below.
        if (!places.loaded(key)) throw settingWithout(key, QStringLiteral("has no load check"));
        checkPlace(key, wholly(places.sent), places.notSent, QStringLiteral("command row"),
                   QStringLiteral("not sent"));
        // Passed without wholly because the image may carry only some elements of a setting.
        checkPlace(key, places.inImage, places.outsideImage,
                   QStringLiteral("field in the memory image"),
                   QStringLiteral("outside the image"));
        checkPlace(key, wholly(places.edited), places.editedOtherwise,
                   QStringLiteral("control in an editor"), QStringLiteral("edited otherwise"));
    }
}

// The results are dropped; the calls are made for what they throw. The comparison of places comes
// last, so a table that cannot be built is reported by its own step first.
void CheckProgramTables() {
    load::LoadSections();
    load::CheckKeyStems();
    load::CheckDeclaredBounds();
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
        // Written before the box is shown, so the reason is on stderr whatever becomes of the box.
        std::fprintf(stderr, "kvxprog: %s\n", qPrintable(error.description()));
        ShowSystemError(error, QStringLiteral("KVXMain"), QStringLiteral("main"),
                        QStringLiteral("checking the program's tables"));
        return false;
    }
}

} // namespace kvx
