#pragma once
// The controller's factory access codes, which a database load falls back on when a file holds
// no valid code. They are kept in kvx.ini, section "FactoryCodes" (keys "Unlock1" to
// "Unlock3", "Lock", "Terminator", "AnswerCode"), so that no code is built into the program; a
// missing or malformed key gives the code the controller leaves the factory with.

#include <QString>

namespace kvx {

struct FactoryCodes {
    QString portUnlock[3]; // ports 1 to 3
    QString lock;
    QString terminator;
    QString answerCode;
};

// The codes as kvx.ini in the program folder gives them, upper-cased; each key that is missing
// or not a valid code of its kind reads as its factory value.
FactoryCodes ReadFactoryCodes();

// An access code as error.log may show it: one "*" per character.
QString MaskedCode(const QString& code);

} // namespace kvx
