#include "model/validators.h"

#include "model/seams/errors.h"
#include "model/text.h"

namespace kvx {

namespace {

int numberInRange(QStringView text, qint64 min, qint64 max) {
    const std::optional<qint64> v = AsciiDigitsValue(text);
    // A saturated value is far above any 32-bit bound, so it is out of range as it should be.
    return v && min <= *v && *v <= max ? Success : Failure;
}

} // namespace

int IsInvalidNumber(QStringView text, int min, int max) {
    return numberInRange(text, min, max);
}

int IsInvalidNumberLong(QStringView text, qint32 min, qint32 max) {
    return numberInRange(text, min, max);
}

int IsInvalidFlag(QStringView text) {
    return text == u"0" || text == u"1" ? Success : Failure;
}

bool IsDTMFKeyChar(QChar c) {
    const char16_t u = c.unicode();
    return IsAsciiDigit(c) || u == u'*' || u == u'#' || (u >= u'A' && u <= u'D');
}

int IsInvalidDTMFString(QStringView text, int minLength, int maxLength) {
    if (text.isEmpty() || text.size() < minLength || text.size() > maxLength) return Failure;
    for (QChar c : text)
        if (!IsDTMFKeyChar(c)) return Failure;
    return Success;
}

} // namespace kvx
