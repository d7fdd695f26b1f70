#pragma once
// The eleven editor windows: who they are, where they sit on the main window's tab strip, the
// pending-edit word each keeps, and the texts the guard and Cancel Changes show for them.
// The shell reads this table instead of keeping its own list of editors.

#include "model/settings_model.h"

#include <QString>
#include <array>

namespace kvx {

// In tab order: the value is the tab index.
enum class EditorId {
    Timers,
    Courtesy,
    Macros,
    Scheduler,
    Analog,
    ID,
    MessageMacros,
    DTMF,
    Alarms_Remote,
    SpecialCodes,
    PortSwitches,
};
inline constexpr int EditorCount = 11;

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

} // namespace kvx
