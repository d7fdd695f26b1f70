#pragma once
// Text helpers shared by the whole program. Settings, database values and controller
// replies are compared and trimmed the way the controller program always has: blanks only
// (never tabs), ASCII letters and digits only, whatever the user's locale.

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace kvx {

// The line end of every box text, error.log entry and file line the program writes. Box texts
// are built with it and the windows turn it into their own line breaks.
inline constexpr QLatin1StringView CrLf("\r\n");
// The lines joined by CrLf, as a box text or a log entry.
QString JoinLines(const QStringList& lines);

// Removes leading and trailing blanks (U+0020) only; tabs and other white space stay.
QString TrimBlanks(QStringView text);
QString LTrimBlanks(QStringView text);
QString RTrimBlanks(QStringView text);

// "a" to "z" become "A" to "Z"; every other character is left as it is.
QString AsciiUpper(QStringView text);
QString AsciiLower(QStringView text);

// True for "0" to "9" only (no other script's digits).
constexpr bool IsAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
// True when the text is not empty and every character is "0" to "9".
bool IsAsciiDigits(QStringView text);

// The value of a text of ASCII digits (leading zeros allowed), or nullopt when the text is
// empty or holds any other character. Values too large for 64 bits saturate at
// DigitsValueCap, so a long digit string compares as "very large" and never overflows.
inline constexpr qint64 DigitsValueCap = Q_INT64_C(999999999999999999);
std::optional<qint64> AsciiDigitsValue(QStringView text);

// The number at the start of a text, as the controller program's Val reads it: blanks, tabs
// and line feeds are skipped wherever they stand; then an optional sign, digits, an optional
// point and fraction and an optional exponent ("E" or "D"); reading stops at the first other
// character; 0 when no number starts the text. Never fails, never overflows (huge exponents
// give infinity clamped to the largest finite double).
double Val(QStringView text);

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4),
// as the program's conversions to whole numbers always have.
double RoundHalfEven(double value);

// Whole number of a text as Val reads it, rounded half to even and clamped to [lo, hi].
qint64 ValClamped(QStringView text, qint64 lo, qint64 hi);

// Single-byte text of files and serial traffic. Characters outside Latin-1 become "?".
QByteArray ToLatin1(QStringView text);
QString FromLatin1(const QByteArray& bytes);

} // namespace kvx
