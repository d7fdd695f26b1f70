#pragma once
// The controller's factory access codes, which a database load falls back on when a file holds
// no valid code. They are kept in kvx.ini, section "FactoryCodes", so that no code is built into
// the program; a missing or malformed key gives the code the controller leaves the factory
// with.

#include <QString>

namespace kvx {

struct FactoryCodes {
    QString portUnlock[3]; // ports 1 to 3
    QString lock;
    QString terminator;
    QString answerCode;
};

// kvx.ini section and keys.
inline constexpr const char* FactoryCodesSection = "FactoryCodes";
inline constexpr const char* FactoryUnlockKeys[3] = {"Unlock1", "Unlock2", "Unlock3"};
inline constexpr const char* FactoryLockKey = "Lock";
inline constexpr const char* FactoryTerminatorKey = "Terminator";
inline constexpr const char* FactoryAnswerCodeKey = "AnswerCode";

// The codes as kvx.ini in the program folder gives them, upper-cased; each key that is missing
// or not a valid code of its kind reads as its factory value.
FactoryCodes ReadFactoryCodes();

// An access code as error.log may show it: one "*" per character.
QString MaskedCode(const QString& code);

} // namespace kvx
