#pragma once
// The eleven editor windows: who they are, where they sit on the main window's tab strip, the
// pending-edit word each keeps, and the texts the guard and Cancel Changes show for them.
// The shell reads this table instead of keeping its own list of editors; what it keeps per
// editor (the tab captions, the orders its windows are shown and closed in) names each editor
// once, or the build stops (EachEditorOnce).

#include "model/key_registry.h"
#include "model/settings_model.h"

#include <QString>
#include <array>
#include <vector>

namespace kvx {

// The one list of the editors, in tab order, as X(id, Logic, Names, Window) entries: the
// editor's EditorId, its logic class, the namespace of its declared names (Names::All) and its
// window class. EditorId and EditorCount are made from it here, the start check's editors
// (CheckEditorTables, EditorsEdit) and the editor factory's windows (createEditorWindow) where
// the editors' headers are included; Editors() holds the rest of each editor in the same order.
#define KVX_EDITORS(X)                                                                             \
    X(Timers, TimersLogic, TimersNames, TimersWindow)                                              \
    X(Courtesy, CourtesyLogic, CourtesyNames, CourtesyWindow)                                      \
    X(Macros, MacrosLogic, MacrosNames, MacrosWindow)                                              \
    X(Scheduler, SchedulerLogic, SchedulerNames, SchedulerWindow)                                  \
    X(Analog, AnalogLogic, AnalogNames, AnalogWindow)                                              \
    X(ID, IDLogic, IDNames, IDWindow)                                                              \
    X(MessageMacros, MessageMacrosLogic, MessageMacrosNames, MessageMacrosWindow)                  \
    X(DTMF, DTMFLogic, DTMFNames, DTMFWindow)                                                      \
    X(Alarms_Remote, AlarmsRemoteLogic, AlarmsNames, AlarmsWindow)                                 \
    X(SpecialCodes, SpecialCodesLogic, SpecialCodesNames, SpecialCodesWindow)                      \
    X(PortSwitches, PortSwitchesLogic, PortSwitchesNames, PortSwitchesWindow)

// In tab order: the value is the tab index.
#define KVX_EDITOR_ID(id, ...) id,
enum class EditorId { KVX_EDITORS(KVX_EDITOR_ID) };
#undef KVX_EDITOR_ID
#define KVX_EDITOR_COUNTED(...) +1
inline constexpr int EditorCount = 0 KVX_EDITORS(KVX_EDITOR_COUNTED);
#undef KVX_EDITOR_COUNTED

// Whether a list kept beside the list of editors (a window order, a caption for each tab)
// names every editor exactly once: `editorOf` gives the editor of an entry. A list sized
// EditorCount that misses one holds a value-initialised entry in its place (the first editor
// again), so a list not kept in step with KVX_EDITORS fails its static_assert.
template <typename Entry, std::size_t N, typename EditorOf>
constexpr bool EachEditorOnce(const std::array<Entry, N>& list, EditorOf editorOf) {
    std::array<int, EditorCount> seen{};
    for (const Entry& entry : list) {
        const auto e = static_cast<std::size_t>(editorOf(entry));
        if (e >= seen.size()) return false;
        ++seen[e];
    }
    for (int n : seen)
        if (n != 1) return false;
    return true;
}
template <std::size_t N> constexpr bool EachEditorOnce(const std::array<EditorId, N>& list) {
    return EachEditorOnce(list, [](EditorId e) { return e; });
}

struct EditorInfo {
    EditorId id;
    int tab;                     // main-window tab index, 0..10
    const char* name;            // window name ("Alarms_Remote")
    const char* caption;         // window caption ("Alarms")
    int PendingEditWords::*word; // M.*word is the editor's pending-edit word
    const char* area;            // X in "You have unapplied X changes, ..."
    const char* cancelText;      // Cancel Changes question, paragraphs joined by CR LF CR LF
    const char* cancelTitle;     // "TIMER CANCEL CHANGES"
};

// All eleven, in tab order.
const std::array<EditorInfo, EditorCount>& Editors();
const EditorInfo& editorInfo(EditorId id);
// nullptr for a tab outside 0..10.
const EditorInfo* editorForTab(int tab);

// The editor's process-wide pending-edit word (-1: nothing unapplied).
int& PendingEditWord(EditorId id);

// The settings no row of an editor's table edits with a control of its own, each with the
// reason: read from the controller and edited by nobody, edited in parts by an editor's own
// controls, or edited in the access-code dialog. The start check holds every other setting
// against the editors' tables.
const std::vector<SettingReason>& SettingsEditedOtherwise();

} // namespace kvx
