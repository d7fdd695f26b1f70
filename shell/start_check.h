#pragma once
// The check the program makes of its own tables as it starts, before its first window: every
// table that joins names (key stems, settings, change flags, command rows) is built, so that a
// misspelt name stops the program at once, with an error that names it, instead of failing at
// some later load, upload or dialog.

#include <functional>

namespace kvx {

// Builds the tables: the load checks' key stems, the command catalogue (the settings and flags
// its templates name, each row's place in the upload and the rows the program sends by name),
// the memory image's layout and the program's settings keys. Throws the first KvxError.
void CheckProgramTables();

// Runs `check`; when it throws, says why on stderr and in the system error box and returns
// false, and the program then ends.
bool TablesHoldAtStart(const std::function<void()>& check = CheckProgramTables);

} // namespace kvx
