#pragma once
// Creates the eleven editor windows for the main window. Each is created, loaded from the
// model (Form_Load: lists filled, working copy taken, all black, pending-edit word -1) and
// returned unshown; the caller puts it into a subwindow and owns it. Closing an editor is
// destroying it (delete, or a subwindow with WA_DeleteOnClose): its working state goes with it.
//
//     for (const EditorInfo& e : Editors())            // tab order
//         mdi->addSubWindow(createEditorWindow(e.id));
//     int& word = PendingEditWord(EditorId::Timers);   // -1: nothing unapplied
//
// The window of each editor is the one the list of editors names (KVX_EDITORS); an id outside
// the list gets a plain window on the same base, titled, with its pending-edit word, Apply and
// Cancel Changes. A window whose load refuses it (Form_Load: a control missing or unbound)
// throws that KvxError, and the window is destroyed.

#include "editors/common/widgets/editor_window.h"

namespace kvx {

EditorWindow* createEditorWindow(EditorId id, QWidget* parent = nullptr);

} // namespace kvx
