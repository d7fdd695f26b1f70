#pragma once
// Field validators: 0 (Success) for a valid text, 8 (Failure) for an invalid one. They never
// fail and change nothing. Only ASCII digits count as digits.

#include <QStringView>

namespace kvx {

// Whole numbers from min to max.
struct Range {
    int min = 0;
    int max = 0;
};

// A string of min to max DTMF keys.
struct KeyCount {
    int min = 0;
    int max = 0;
};

// Not empty, ASCII digits only (leading zeros allowed; no blank, sign, point or exponent),
// and min <= value <= max. A range with max below min rejects every text.
int IsInvalidNumber(QStringView text, int min, int max);
inline int IsInvalidNumber(QStringView text, Range range) {
    return IsInvalidNumber(text, range.min, range.max);
}
// The same with 32-bit bounds.
int IsInvalidNumberLong(QStringView text, qint32 min, qint32 max);

// Exactly "0" or exactly "1".
int IsInvalidFlag(QStringView text);

// Not empty, minLength <= length <= maxLength, every character one of the sixteen DTMF keys
// "0"-"9", "*", "#", "A"-"D" (upper case only).
int IsInvalidDTMFString(QStringView text, int minLength, int maxLength);
inline int IsInvalidDTMFString(QStringView text, KeyCount keys) {
    return IsInvalidDTMFString(text, keys.min, keys.max);
}

// True for one of the sixteen DTMF keys.
bool IsDTMFKeyChar(QChar c);

} // namespace kvx
