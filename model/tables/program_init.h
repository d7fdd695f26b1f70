#pragma once
// Program initialisation: the version texts and every name/code table, built once as the first
// step of the main window's load, before anything reads a table or a version.

#include <QString>

namespace kvx {

inline constexpr int ProgramVersionMajor = 7;
inline constexpr int ProgramVersionMinor = 0;
inline constexpr int ProgramVersionRevision = 2;

// Major "." minor revision ("7.02"), and major minor ("70"): the firmware versions a database
// may be recorded for begin with it.
QString ProgramVersionText();
QString SupportedFirmwarePrefixText();

// Sets M.ProgramVersion and M.SupportedFirmwarePrefix and builds the tables in their fixed
// order. The working copy of the macro functions is not built here: every database load
// rebuilds it.
void InitProgram();

} // namespace kvx
