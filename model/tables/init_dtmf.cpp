/*
 * Translates between DTMF keys and codes, and counts, checks and spaces out key sequences.
 * InitDTMFKeyTable must run first, because counting and checking look up each piece in the list it
 * fills.
 */
#include "model/tables/init_dtmf.h"

#include "model/text.h"

#include <QStringList>

namespace kvx {

namespace {

QList<DTMFKeyRow> dtmfKeys;
const QString NoneStored = QStringLiteral("NONE STORED");
constexpr int MaxSequenceKeys = 10;

} // namespace

const QList<DTMFKeyRow>& DTMFKeys = dtmfKeys;

void InitDTMFKeyTable() {
    // A key's place in this string becomes its code and its row, so the order must not change: "0"
    // is tenth and gets 10.
    static constexpr const char* Keys = "1234567890*#ABCD";
    dtmfKeys.clear();
    for (qint16 code = 1; code <= 16; ++code)
        dtmfKeys.append({QString(QLatin1Char(Keys[code - 1])), code});
}

ListItems DTMFKeyListItems() {
    ListItems out;
    for (const DTMFKeyRow& r : dtmfKeys) out.append({r.key, r.code});
    return out;
}

int FindDTMFKey(const QString& key) {
    if (key.isEmpty()) return -1;
    for (int i = 0; i < dtmfKeys.size(); ++i)
        if (dtmfKeys[i].key == key) return i + 1;
    return -1;
}

QString DTMFKeyFromCode(const QString& code) {
    if (code.isEmpty()) return QString();
    for (const DTMFKeyRow& r : dtmfKeys)
        if (QString::number(r.code) == code) return r.key;
    return QString();
}

int CountDTMFKeys(const QString& sequence) {
    if (sequence == NoneStored || sequence.isEmpty()) return 0;
    int n = 0;
    for (const QString& piece : sequence.split(QLatin1Char(' ')))
        if (FindDTMFKey(piece) != -1) ++n;
    return n;
}

int IsInvalidDTMFSequence(const QString& sequence) {
    if (sequence == NoneStored) return 0;
    if (sequence.isEmpty()) return 8;
    // Splitting keeps empty pieces, so a double, leading or trailing blank yields a piece that
    // matches no key and fails the sequence.
    for (const QString& piece : sequence.split(QLatin1Char(' ')))
        if (FindDTMFKey(piece) == -1) return 8;
    // Every piece is a key by now, so the count is the sequence length: ten keys pass, eleven
    // fail.
    return CountDTMFKeys(sequence) > MaxSequenceKeys ? 8 : 0;
}

QString SpaceOutKeys(const QString& text) {
    if (text == NoneStored) return text;
    QString out;
    for (QChar c : text) {
        // Existing blanks are dropped before new ones are added, so "12 3" and "1 2 3" both give
        // "1 2 3".
        if (c == u' ') continue;
        out += c;
        out += u' ';
    }
    return TrimBlanks(out);
}

} // namespace kvx
