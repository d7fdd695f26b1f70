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

// What stands for each character of a masked access code: no DTMF key, and nothing a code
// could be taken to hold ("*" is a key: "**" reads as a code of two stars).
inline constexpr char16_t MaskCharacter = u'x';

// An access code as error.log and the communications error box may show it: one
// MaskCharacter per character.
QString MaskedCode(const QString& code);

} // namespace kvx
