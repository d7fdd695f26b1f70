/*
 * Scans a text character by character and converts it only if the whole of it is a number; Val, by
 * contrast, would take the 12 out of "12A".
 */
#include "model/tables/table_text.h"

#include "model/text.h"

#include <QLocale>

namespace kvx::tables_text {

bool ReadsAsNumber(const QString& s, double* value) {
    const QString t = TrimBlanks(s);
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (IsAsciiDigit(t[i]))
            ++digits;
        else if (t[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass this test, "." and "-"
    // do not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
        qsizetype expDigits = 0;
        while (i < t.size() && IsAsciiDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != t.size()) return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // A failed conversion leaves the caller's variable untouched.
    if (ok && value) *value = v;
    return ok;
}

} // namespace kvx::tables_text
