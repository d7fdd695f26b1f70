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
    if (!ok) *value = text.at(b) == '-' ? -HUGE_VAL : HUGE_VAL;
    return true;
}

} // namespace

double NumberValue(const QByteArray& text) {
    double v = 0;
    if (!parseNumber(text, &v)) throw decodeError(DecodeError::TypeMismatch);
    return v;
}

namespace {

int rounded(const QByteArray& text, double lo, double hi, DecodeError outOfRange) {
    const double v = RoundHalfEven(NumberValue(text));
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
    // Only the blanks in front are skipped: the number ends at the first character that cannot
    // continue it, a blank included ("2 55" is 2), where Val would read on over blanks.
    qsizetype b = 0;
    while (b < text.size() && text.at(b) == ' ') ++b;
    qsizetype e = b;
    while (e < text.size() && text.at(e) != ' ' && text.at(e) != '\t' && text.at(e) != '\n') ++e;
    return Val(FromLatin1(text.mid(b, e - b)));
}

double LeadingDigits(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == ' ') ++i;
    double v = 0;
    for (; i < text.size() && isDigit(text.at(i)); ++i) v = v * 10 + (text.at(i) - '0');
    return v;
}

QByteArray NumberText(double value) {
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QByteArray::number(static_cast<qint64>(value));
    return QByteArray::number(value, 'g', 15);
}

} // namespace kvx
