#include "download/option_decoders.h"

#include "download/decode_errors.h"
#include "download/image_lines.h"
#include "model/settings_model.h"
#include "model/tables/init_ids.h"

#include <QList>

namespace kvx {

namespace {

QList<QByteArray> allLines(QIODevice& dump) {
    QList<QByteArray> lines;
    ImageLines reader(dump);
    while (std::optional<QByteArray> line = reader.next()) lines.append(*std::move(line));
    return lines;
}

// Record tag passes: every line is read once per tag, only that tag's records are handled.
template <typename Handler>
void eachRecord(const QList<QByteArray>& lines, const char* tag, Handler handle) {
    for (const QByteArray& line : lines)
        if (line.startsWith(tag)) handle(line);
}

int target(int n, int offset, int last) {
    const int m = n + offset;
    if (m < 1 || m > last) throw decodeError(DecodeError::SubscriptOutOfRange);
    return m;
}

QString from(const QByteArray& line, qsizetype position) {
    return QString::fromLatin1(line.mid(position - 1));
}

} // namespace

int RecordIndex(QByteArrayView chars) {
    int n = 0;
    for (char c : chars) {
        if (c == ' ') continue;
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

void DecodeAutopatchRecords(QIODevice& dump, SettingsModel& m) {
    const QList<QByteArray> lines = allLines(dump);
    eachRecord(lines, "RA", [&](const QByteArray& line) {
        m.AutoDial[target(RecordIndex(line.mid(2, 3)), 0, 200)] = from(line, 6);
    });
    eachRecord(lines, "RT", [&](const QByteArray& line) {
        m.TollRestrict[target(RecordIndex(line.mid(2, 3)), 0, 100)] = from(line, 6);
    });
    eachRecord(lines, "RS", [&](const QByteArray& line) { m.AnswerCode = from(line, 3); });
    eachRecord(lines, "RR", [&](const QByteArray& line) { m.RingNumber = from(line, 3); });
    // "RI" records carry nothing the configuration keeps.
}

void DecodeRTCRecords(QIODevice& dump, SettingsModel& m) {
    const QList<QByteArray> lines = allLines(dump);
    eachRecord(lines, "T1", [&](const QByteArray& line) {
        const int mem = target(RecordIndex(line.mid(2, 2)), 10, RemoteMemoryMax);
        const QByteArray value = line.mid(4);
        m.FreqString[mem] = QString::fromLatin1(value.mid(0, 7));
        m.CTCSS[mem] = QString::fromLatin1(value.mid(7, 2));
        m.CTCSSMode[mem] = QString::fromLatin1(value.mid(9, 1));
        m.RadioMode[mem] = QString::fromLatin1(value.mid(10, 1));
    });
    eachRecord(lines, "T2", [&](const QByteArray& line) {
        const QByteArray value = line.mid(4);
        if (value.isEmpty()) return; // nothing stored, the number not tested
        QString words;
        for (char c : value) {
            words += VocabularyCodeToWord(QString::number(static_cast<unsigned char>(c)));
            words += QLatin1Char(' ');
        }
        m.MessageMacro[target(RecordIndex(line.mid(2, 2)), 40, MessageMacroMax)] = words;
    });
    eachRecord(lines, "T3", [&](const QByteArray& line) {
        // The last two characters of the line are not part of the keys.
        const QByteArray value = line.size() > 6 ? line.mid(4, line.size() - 6) : QByteArray();
        QString keys;
        for (char c : value) {
            keys += QChar(static_cast<unsigned char>(c));
            keys += QLatin1Char(' ');
        }
        m.DTMFMemory[target(RecordIndex(line.mid(2, 2)), 20, DTMFMemoryMax)] = keys;
    });
}

} // namespace kvx
