#pragma once
// The ways a dump line's value text is read: as a character code, as a whole number that
// must be one, and as the number the text begins with.

#include <QByteArray>

namespace kvx {

// The text as a number, exactly (blanks around it allowed, an optional sign, point and
// exponent); type mismatch when it is not one.
double NumberValue(const QByteArray& text);
// The text as a number from 0 to 255: blanks around it allowed, a fraction rounded half to
// even. Anything else is a run-time error (type mismatch, or invalid argument out of range).
int CharacterCode(const QByteArray& text);
// The text as a 16-bit whole number, the same reading; type mismatch or overflow otherwise.
int WholeNumber(const QByteArray& text);
// The number the text begins with, leading blanks skipped and nothing skipped after them
// ("2 55" is 2); 0 when it begins with none. A sign, a fraction and an exponent are read as
// Val reads them.
double LeadingNumber(const QByteArray& text);
// The whole number spelled by the digits the text begins with, leading blanks skipped; 0 when
// it begins with none ("2.5" is 2, "-1" is 0). How a byte of a word is read.
double LeadingDigits(const QByteArray& text);
// A number written as the program writes one: no sign for 0 and positives, no leading zeros.
QByteArray NumberText(double value);

} // namespace kvx
