#pragma once
// Number reading for the tables' validators, on top of the shared text helpers.

#include <QString>

namespace kvx::tables_text {

// True when the text, blanks around it ignored, is a number: optional sign, digits with at
// most one decimal point, optional exponent. `value` receives it.
bool ReadsAsNumber(const QString& s, double* value = nullptr);

} // namespace kvx::tables_text
