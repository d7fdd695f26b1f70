#include "tools/kd900sim/memory_image.h"

#include "download/eram_decoder.h"
#include "model/key_registry.h"
#include "model/tables/choice_tables.h"
#include "model/tables/init_ids.h"
#include "model/tables/program_init.h"
#include "model/text.h"
#include "storage/ini.h"

#include <QFile>
#include <QStringList>

namespace kd900sim {

namespace {

using kvx::ControllerSettings;

const QString NoneStored = QStringLiteral("NONE STORED");

void ensureTables() {
    if (kvx::Vocabulary.count() == 0) kvx::InitProgram();
}

int numberOf(const QString& text, int lo, int hi) {
    return static_cast<int>(kvx::ValClamped(text, lo, hi));
}

QStringList tokens(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool isEmptyEntry(const QString& text) {
    const QString t = kvx::TrimBlanks(text);
    return t.isEmpty() || t == NoneStored || t == QStringLiteral("NONE");
}

} // namespace

QList<QByteArray> EncodeMainImage(const ControllerSettings& s) {
    ensureTables();
    const QByteArray bytes = kvx::EncodeEramImage(s);
    QList<QByteArray> lines;
    lines.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        lines.append(QByteArray::number(i) + ',' +
                     QByteArray::number(static_cast<unsigned char>(bytes[i])));
    return lines;
}

QList<QByteArray> EncodeRtcRecords(const ControllerSettings& s) {
    ensureTables();
    const auto number = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
    QList<QByteArray> records;
    for (int m = 11; m <= 40; ++m) {
        // A field the memory does not hold is blank in its place, as the controller keeps it;
        // so is a frequency whose offset was never chosen (it is never uploaded).
        const auto field = [](const QString& value, int width) {
            const bool held = !isEmptyEntry(value) && kvx::FrequencyWithoutOffset(value).isNull();
            return kvx::ToLatin1(held ? kvx::TrimBlanks(value) : QString())
                .leftJustified(width, ' ', true);
        };
        const QByteArray fields = field(s.FreqString[m], 7) + field(s.CTCSS[m], 2) +
                                  field(s.CTCSSMode[m], 1) + field(s.RadioMode[m], 1);
        if (fields.trimmed().isEmpty()) continue;
        records.append("T1" + number(m - 10) + fields + "\r\n");
    }
    for (int m = 41; m <= 70; ++m) {
        if (isEmptyEntry(s.MessageMacro[m])) continue;
        QByteArray codes;
        for (const QString& token : tokens(s.MessageMacro[m])) {
            const QString code = kvx::VocabularyWordToCode(token);
            if (!code.isEmpty()) codes.append(static_cast<char>(numberOf(code, 0, 255)));
        }
        records.append("T2" + number(m - 40) + codes + "\r\n");
    }
    for (int m = 21; m <= 50; ++m) {
        if (isEmptyEntry(s.DTMFMemory[m])) continue;
        records.append("T3" + number(m - 20) +
                       kvx::ToLatin1(s.DTMFMemory[m]).replace(' ', QByteArray()) + "\xFF\xFF\r\n");
    }
    return records;
}

QList<QByteArray> EncodeApRecords(const ControllerSettings& s) {
    const auto slot = [](int i) { return QByteArray::number(i).rightJustified(3, '0'); };
    QList<QByteArray> records;
    for (int i = 1; i <= 200; ++i)
        if (!kvx::TrimBlanks(s.AutoDial[i]).isEmpty())
            records.append("RA" + slot(i) + kvx::ToLatin1(s.AutoDial[i]) + "\r\n");
    for (int i = 1; i <= 100; ++i)
        if (!kvx::TrimBlanks(s.TollRestrict[i]).isEmpty())
            records.append("RT" + slot(i) + kvx::ToLatin1(s.TollRestrict[i]) + "\r\n");
    if (!s.AnswerCode.isEmpty()) records.append("RS" + kvx::ToLatin1(s.AnswerCode) + "\r\n");
    if (!s.RingNumber.isEmpty()) records.append("RR" + kvx::ToLatin1(s.RingNumber) + "\r\n");
    return records;
}

bool ReadConfiguration(const QString& path, kvx::SettingsModel& into) {
    if (!QFile::exists(path)) return false;
    const auto doc = kvx::IniDocument::loadForUpdate(path, kvx::IniKind::Database);
    if (!doc) return false;
    for (const kvx::KeyElement& e : kvx::KeysInWriteOrder(true)) {
        if (e.key->kind != kvx::KeyKind::Setting) continue;
        e.value(into) = doc->read(QString::fromLatin1(e.key->section), e.keyName());
    }
    into.HasRTC =
        doc->read(QStringLiteral("Version"), QStringLiteral("HasRTC")) == QStringLiteral("1");
    return true;
}

} // namespace kd900sim
