/*
 * Supplies the text rules other code builds on: blank trimming, ASCII case changes and number
 * reading. Trimming removes the space character only, while Val also skips tabs and line feeds,
 * even between digits. Val reads the longest leading number and never fails; ValClamped rounds its
 * result half to even and limits it to a range. Text that must be digits throughout goes through
 * AsciiDigitsValue, which reports anything else as no value.
 */
#include "model/text.h"

#include <cfloat>
#include <cmath>

namespace kvx {

namespace {

qsizetype firstNonBlank(QStringView t) {
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ') ++i;
    return i;
}

qsizetype endNonBlank(QStringView t) {
    qsizetype e = t.size();
    while (e > 0 && t[e - 1] == u' ') --e;
    return e;
}

bool isValSkipped(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

} // namespace

QString JoinLines(const QStringList& lines) {
    return lines.join(CrLf);
}

QString TrimBlanks(QStringView text) {
    const qsizetype b = firstNonBlank(text);
    const qsizetype e = endNonBlank(text);
    // For a text of blanks only, b is its size and e is 0, so this test catches it before mid gets
    // a negative length.
    return b >= e ? QString() : text.mid(b, e - b).toString();
}

QString LTrimBlanks(QStringView text) {
    return text.mid(firstNonBlank(text)).toString();
}

QString RTrimBlanks(QStringView text) {
    return text.left(endNonBlank(text)).toString();
}

// Changes a to z only, so accented letters stay as they are and the length never changes.
QString AsciiUpper(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

QString AsciiLower(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

bool IsAsciiDigits(QStringView text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!IsAsciiDigit(c)) return false;
    return true;
}

std::optional<qint64> AsciiDigitsValue(QStringView text) {
    if (!IsAsciiDigits(text)) return std::nullopt;
    qint64 v = 0;
    for (QChar c : text) {
        v = v * 10 + (c.unicode() - u'0');
        // Stopping at the cap also keeps v from overflowing on very long digit strings.
        if (v >= DigitsValueCap) return DigitsValueCap; // more digits can only make it larger
    }
    return v;
}

double Val(QStringView text) {
    // Collect the characters of the leading number, skipping blanks, tabs and line feeds.
    QByteArray num;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Moves i past skipped characters before looking, so "1 2" reads as 12. At the end it returns
    // a null QChar, which is no digit, sign, point or exponent letter and so ends each loop.
    auto peek = [&]() -> QChar {
        while (i < n && isValSkipped(text[i])) ++i;
        return i < n ? text[i] : QChar();
    };
    // Rough decimal magnitude, only to tell overflow from underflow when the value is out
    // of range: significant integer digits, or minus the zeros that open the fraction.
    qint64 magnitude = 0;
    bool significant = false;
    QChar c = peek();
    if (c == u'+' || c == u'-') {
        num += char(c.unicode());
        ++i;
        c = peek();
    }
    bool anyDigit = false;
    while (IsAsciiDigit(c)) {
        num += char(c.unicode());
        anyDigit = true;
        if (c != u'0') significant = true;
        if (significant) ++magnitude;
        ++i;
        c = peek();
    }
    if (c == u'.') {
        num += '.';
        ++i;
        c = peek();
        while (IsAsciiDigit(c)) {
            num += char(c.unicode());
            anyDigit = true;
            if (c != u'0') significant = true;
            // Only zeros before the first significant digit count: "0.001" ends at -2, while
            // "12.5" stays at 2 from its integer digits.
            if (!significant) --magnitude;
            ++i;
            c = peek();
        }
    }
    // Text without a leading number, such as "abc", "-" or ".", reads as 0.
    if (!anyDigit) return 0.0;
    if (c == u'E' || c == u'e' || c == u'D' || c == u'd') {
        const qsizetype save = i;
        QByteArray exp = "e";
        ++i;
        QChar s = peek();
        if (s == u'+' || s == u'-') {
            exp += char(s.unicode());
            ++i;
            s = peek();
        }
        qint64 expValue = 0;
        bool expDigit = false;
        while (IsAsciiDigit(s)) {
            exp += char(s.unicode());
            expDigit = true;
            // Stops growing once it reaches 100000, so a long exponent cannot overflow; exp still
            // receives all its digits.
            if (expValue < 100000) expValue = expValue * 10 + (s.unicode() - u'0');
            ++i;
            s = peek();
        }
        if (expDigit) {
            num += exp;
            magnitude += exp.startsWith("e-") ? -expValue : expValue;
        } else {
            i = save;
        }
    }
    // QByteArray reads with the C locale, whatever the user's decimal separator is. Out of
    // range it gives no value: too small is 0, too large the largest finite double.
    bool ok = false;
    const double v = num.toDouble(&ok);
    if (ok && std::isfinite(v)) return v;
    // Reached when the conversion gave no finite value. "1e400" has magnitude 1 + 400 and becomes
    // the largest double; "0.001e-400" has -2 - 400 and becomes 0.
    if (!significant || magnitude <= 0) return 0.0;
    return num.startsWith('-') ? -DBL_MAX : DBL_MAX;
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Infinities and NaN
// come back unchanged.
double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double f = std::floor(value);
    const double diff = value - f;
    if (diff < 0.5) return f;
    if (diff > 0.5) return f + 1.0;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

qint64 ValClamped(QStringView text, qint64 lo, qint64 hi) {
    const double v = RoundHalfEven(Val(text));
    // The limits are tested on the double, before the cast, because converting a double outside
    // qint64's range is undefined. With int limits, "99999999999" gives 2147483647.
    if (v <= double(lo)) return lo;
    if (v >= double(hi)) return hi;
    return qint64(v);
}

// Characters outside Latin-1 have no byte of their own, so only Latin-1 text survives the way
// through here and back through FromLatin1.
QByteArray ToLatin1(QStringView text) {
    return text.toLatin1();
}

QString FromLatin1(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

} // namespace kvx
