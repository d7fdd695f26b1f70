#include "model/tables/table_text.h"

#include <QLocale>

namespace kvx::tables_text {

QString TrimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.mid(b, e - b);
}

QString AsciiUpper(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return out;
}

double LeadingNumber(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    double v = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') v = v * 10 + (s[i++].unicode() - u'0');
    return negative ? -v : v;
}

bool ReadsAsNumber(const QString& s, double* value) {
    const QString t = TrimBlanks(s);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9')
            ++digits;
        else if (t[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
        qsizetype expDigits = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != t.size()) return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (ok && value) *value = v;
    return ok;
}

} // namespace kvx::tables_text

namespace kvx::tables_text {
int IsInvalidNumberLong(const QString& text, qint64 min, qint64 max) {
    if (text.isEmpty()) return 8;
    qint64 v = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return 8;
        if (v <= max) v = v * 10 + (c.unicode() - u'0'); // past max stays past max
    }
    return v >= min && v <= max ? 0 : 8;
}
} // namespace kvx::tables_text
