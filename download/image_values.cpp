#include "download/image_values.h"

#include "download/decode_errors.h"
#include "model/text.h"

#include <cmath>

namespace kvx {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole decimal number with an optional sign, point and exponent, blanks around it.
bool parseNumber(const QByteArray& text, double* value) {
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == ' ') ++b;
    while (e > b && text.at(e - 1) == ' ') --e;
    qsizetype i = b;
    if (i < e && (text.at(i) == '+' || text.at(i) == '-')) ++i;
    int digits = 0;
    while (i < e && isDigit(text.at(i))) ++i, ++digits;
    if (i < e && text.at(i) == '.') {
        ++i;
        while (i < e && isDigit(text.at(i))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < e && (text.at(i) == 'e' || text.at(i) == 'E')) {
        ++i;
        if (i < e && (text.at(i) == '+' || text.at(i) == '-')) ++i;
        int expDigits = 0;
        while (i < e && isDigit(text.at(i))) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != e) return false;
    bool ok = false;
    *value = text.mid(b, e - b).toDouble(&ok);
    // A number too large for a double reads as infinite: out of every range below.
    if (!ok) *value = HUGE_VAL;
    return true;
}

int rounded(const QByteArray& text, double lo, double hi, DecodeError outOfRange) {
    double v = 0;
    if (!parseNumber(text, &v)) throw decodeError(DecodeError::TypeMismatch);
    v = RoundHalfEven(v);
    if (!(v >= lo && v <= hi)) throw decodeError(outOfRange);
    return static_cast<int>(v);
}

} // namespace

int CharacterCode(const QByteArray& text) {
    return rounded(text, 0, 255, DecodeError::InvalidArgument);
}

int WholeNumber(const QByteArray& text) {
    return rounded(text, -32768, 32767, DecodeError::Overflow);
}

double LeadingNumber(const QByteArray& text) {
    return Val(FromLatin1(text));
}

QByteArray NumberText(double value) {
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QByteArray::number(static_cast<qint64>(value));
    return QByteArray::number(value, 'g', 15);
}

} // namespace kvx
