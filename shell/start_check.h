#pragma once
// The check the program makes of its own tables as it starts, before its first window: every
// table that joins names (key stems, settings, change flags, command rows) is built, so that a
// misspelt name stops the program at once, with an error that names it, instead of failing at
// some later load, upload or dialog.

#include <functional>

namespace kvx {

// Builds the tables: the load checks' key stems, the command catalogue (the settings and flags
// its templates name, each row's place in the upload and the rows the program sends by name),
// the memory image's layout, the program's settings keys and the editors' tables
// (CheckEditorTables). Throws the first KvxError.
void CheckProgramTables();

// Builds each editor's logic, not its window: its field table (each row with its setting, each
// text box with a pending-edit code of its own, the rows its constructor finds by name) and the
// names it declares (each field name has a row of its kind, each control it governs is
// declared). Whether a window has a control of each name it binds or governs is checked as the
// window is built and loaded. Throws the first KvxError.
void CheckEditorTables();

// Runs `check`; when it throws, says why on stderr and in the system error box and returns
// false, and the program then ends.
bool TablesHoldAtStart(const std::function<void()>& check = CheckProgramTables);

} // namespace kvx
