/*
 * Holds the macro function and port choice tables and judges macro texts against them.
 * Compile-time rows are copied into macroFunctions, and RebuildMacroFunctionList copies that table
 * into macroFunctionList, which validation and descriptions read; until both steps have run in
 * that order, no function code is found. Typed text needs NormalizeMacroText before
 * IsInvalidMacroText, which knows the empty macro only in its exact spelling. MacroMemoryBytes
 * works from the numbers alone and needs no table.
 */
#include "model/tables/init_macros.h"

#include "model/tables/init_ids.h"
#include "model/tables/table_text.h"
#include "model/text.h"
#include "model/validators.h"

#include <QStringList>

#include <iterator>

namespace kvx {

namespace {

NameCodeTable macroFunctions;
NameCodeTable macroFunctionList;
NameCodeTable portChoices;

constexpr RowData MacroFunctionRows[] = {
#include "model/tables/macro_function_rows.inc"
};
static_assert(std::size(MacroFunctionRows) == 879, "800 functions and 79 separators");

// Evaluated at compile time, so a row file that breaks the order stops the build. Starting
// previous at 0 refuses code 000, and the strict rise rules out duplicates, so findCode's first
// match for a function is its only one. Separators are skipped, but one may not open the table.
constexpr bool functionCodesRise() {
    int previous = 0, functions = 0;
    for (const RowData& r : MacroFunctionRows) {
        if (r.code[0] == '\0') continue;
        const int v = (r.code[0] - '0') * 100 + (r.code[1] - '0') * 10 + (r.code[2] - '0');
        if (r.code[3] != '\0' || v <= previous) return false;
        previous = v;
        ++functions;
    }
    return functions == 800 && MacroFunctionRows[0].code[0] != '\0' && previous == 991;
}
static_assert(functionCodesRise(), "function codes are three digits rising from 001 to 991");

constexpr RowData PortChoiceRows[] = {
    {"Port 1", "1"},       {"Port 2", "2"},       {"Port 3", "3"},
    {"Ports 1 & 2", "12"}, {"Ports 1 & 3", "13"}, {"Ports 2 & 3", "23"},
    {"All Ports", "123"},  {"None", "0"},         {"None", "99"},
};
constexpr int PortChoicesOfEveryKind = 7;
// Row numbers count from 1, as findCode returns them; an index into a list of items is one less.
constexpr int NoneRowOfKind2 = 8;
constexpr int NoneRowOfKind3 = 9;

const QString NoneStored = QStringLiteral("NONE STORED");

} // namespace

const NameCodeTable& MacroFunctions = macroFunctions;
const NameCodeTable& MacroFunctionList = macroFunctionList;
const NameCodeTable& PortChoices = portChoices;

void InitMacroFunctionTable() {
    macroFunctions.assign(MacroFunctionRows);
}
void RebuildMacroFunctionList() {
    macroFunctionList = macroFunctions;
}
void InitPortChoiceTable() {
    portChoices.assign(PortChoiceRows);
}

ListItems MacroNumberComboItems() {
    return NumberedItems(1, 90);
}

ListItems MacroFunctionListItems() {
    // Separator codes are empty, which reads as 0: no function has that number.
    return macroFunctionList.items();
}

ListItems PortChoiceComboItems(int kind) {
    ListItems all = portChoices.items();
    ListItems out = all.mid(0, PortChoicesOfEveryKind);
    if (kind == 2) out.append(all.value(NoneRowOfKind2 - 1));
    if (kind == 3) out.append(all.value(NoneRowOfKind3 - 1));
    return out;
}

int FindMacroFunction(const QString& code) {
    return macroFunctionList.findCode(code);
}

int FindPortChoice(const QString& code, int kind) {
    const int r = portChoices.findCode(code);
    // Codes "0" and "99" sit in rows 8 and 9, so they fall past this test and count only for their
    // own kind: "99" gives 9 for kind 3 but -1 for kind 2.
    if (r >= 1 && r <= PortChoicesOfEveryKind) return r;
    if (kind == 2 && code == QLatin1String("0")) return NoneRowOfKind2;
    if (kind == 3 && code == QLatin1String("99")) return NoneRowOfKind3;
    return -1;
}

QString NormalizeMacroText(const QString& text) {
    const QString trimmed = TrimBlanks(text);
    const QString upper = AsciiUpper(trimmed);
    // The upper-case copy serves the comparison only, so " none " becomes "NONE STORED" while
    // other text keeps its case.
    if (trimmed.isEmpty() || upper == NoneStored || upper == QLatin1String("NONE"))
        return NoneStored;
    return NormalizeWordList(trimmed);
}

int IsInvalidMacroText(const QString& text) {
    if (text == NoneStored) return 0;
    if (text.isEmpty()) return 8;
    for (const QString& e : text.split(QLatin1Char(' '))) {
        if (e.isEmpty()) continue;
        if (FindMacroFunction(e) == -1) return 8;
    }
    return 0;
}

int MacroMemoryBytes(const QString& text) {
    if (text == NoneStored || TrimBlanks(text).isEmpty()) return 0;
    int bytes = 0;
    for (const QString& e : text.split(QLatin1Char(' '))) {
        double v = 0;
        if (!tables_text::ReadsAsNumber(e, &v)) continue;
        // Each further byte extends the reach by 255: 255, 510, 765, 1020. "001 256 991" takes 1 +
        // 2 + 4 = 7 bytes. Zero and negative numbers meet none of the ranges and end in the last
        // branch.
        if (v > 0 && v < 256)
            bytes += 1;
        else if (v >= 256 && v < 511)
            bytes += 2;
        else if (v >= 511 && v < 766)
            bytes += 3;
        else if (v >= 766 && v < 1021)
            bytes += 4;
        else
            bytes += 5;
    }
    return bytes;
}

QString DescribeMacroText(const QString& text) {
    // "NONE STORED" is the model's empty macro; it describes as nothing, like "NONE".
    const QString upper = AsciiUpper(TrimBlanks(text));
    if (upper.isEmpty() || upper == QLatin1String("NONE SELECTED") ||
        upper == QLatin1String("NONE") || upper == NoneStored)
        return QString();
    QStringList pieces;
    for (const QString& e : text.split(QLatin1Char(' '))) {
        // A doubled blank leaves an empty element, which would match a separator row's empty code
        // and add an empty piece between two bars.
        if (TrimBlanks(e).isEmpty()) continue;
        const int r = FindMacroFunction(e);
        // Cuts the three digits and the blank that open a function's name: "001 Port 1 Carrier &
        // Tone Access" shows as "Port 1 Carrier & Tone Access".
        pieces.append(r < 0 ? QStringLiteral("***ERROR***") : macroFunctionList.row(r).name.mid(4));
    }
    return pieces.join(QStringLiteral(" | "));
}

int IsInvalidMacroRange(const QString& text) {
    // Four characters give two halves of two: "0590" runs from 05 to 90, "0505" covers one macro,
    // and "9005" is refused for running backwards.
    if (text.size() != 4) return 8;
    const QString first = text.left(2), last = text.mid(2);
    if (IsInvalidNumber(first, 1, 90) != 0 || IsInvalidNumber(last, 1, 90) != 0) return 8;
    return first.toInt() > last.toInt() ? 8 : 0;
}

} // namespace kvx
