#pragma once
// Text rules the tables apply to what they are given. Stand-in until the shared helpers are
// available to this folder.

#include <QString>

namespace kvx::tables_text {

// Leading and trailing blanks only; tabs and other white space stay.
QString TrimBlanks(const QString& s);
// a..z become A..Z; nothing else changes.
QString AsciiUpper(const QString& s);
// The number a text starts with: blanks skipped, an optional sign, then digits ("" gives 0).
double LeadingNumber(const QString& s);
// True when the text, blanks around it ignored, is a number: optional sign, digits with at
// most one decimal point, optional exponent. `value` receives it.
bool ReadsAsNumber(const QString& s, double* value = nullptr);

} // namespace kvx::tables_text

namespace kvx::tables_text {
// 0 when the text is all digits (at least one) and its value lies in min..max; else 8.
int IsInvalidNumberLong(const QString& text, qint64 min, qint64 max);
} // namespace kvx::tables_text
