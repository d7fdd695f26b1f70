#pragma once
// The controller's macro functions (800 functions in 80 groups, 879 rows with the separators)
// and its working copy, the port choices for macros and special codes, and the rules for macro
// texts: three-digit function codes joined by single blanks, "NONE STORED" when empty.

#include "model/tables/name_code_table.h"

namespace kvx {

// Built once at start-up. A function row is {"001 Port 1 Carrier & Tone Access", "001"}; a
// separator row is {" ", ""} (two blanks after some groups).
extern const NameCodeTable& MacroFunctions;
// Working copy of MacroFunctions: empty until the first database load, rebuilt at every load.
// Every function look-up below reads it.
extern const NameCodeTable& MacroFunctionList;
// Nine rows; kinds 1-3 offer rows 1-7, kind 2 adds "None" "0", kind 3 adds "None" "99".
extern const NameCodeTable& PortChoices;

void InitMacroFunctionTable();
void RebuildMacroFunctionList();
void InitPortChoiceTable();

ListItems MacroNumberComboItems();        // LoadMacroNumberCombo: "1".."90"
ListItems MacroFunctionListItems();       // LoadMacroFunctionList: working copy, separators 0
ListItems PortChoiceComboItems(int kind); // LoadPortChoiceCombo: 7 or 8 items

// Position in the working copy of the first row whose code equals `code` exactly, or -1.
int FindMacroFunction(const QString& code);
// Row of PortChoices offered by `kind` whose code equals `code` exactly, or -1.
int FindPortChoice(const QString& code, int kind);

// "NONE STORED" for an empty text, "none" or "NONE STORED" in any case; otherwise the
// elements trimmed and joined by single blanks, case unchanged.
QString NormalizeMacroText(const QString& text);
// 0 for "NONE STORED" or every element a three-digit code of the working copy; else 8.
int IsInvalidMacroText(const QString& text);
// Controller memory the macro takes: 1 byte for functions 1-255, 2 for 256-510, 3 for
// 511-765, 4 for 766-1020, 5 for any other number; non-numbers take nothing.
int MacroMemoryBytes(const QString& text);
// Tool tip of a macro box: each function's description joined by " | ", "***ERROR***" for an
// unknown code, "" for an empty macro.
QString DescribeMacroText(const QString& text);
// A macro subset range "FFLL": two two-digit macro numbers 01-90, first <= last.
int IsInvalidMacroRange(const QString& text);

} // namespace kvx
