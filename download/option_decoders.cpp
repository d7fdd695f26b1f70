#include "download/option_decoders.h"

#include "download/decode_errors.h"
#include "download/eram_layout.h"
#include "download/image_lines.h"
#include "model/settings_model.h"
#include "model/tables/choice_tables.h"
#include "model/tables/init_ids.h"
#include "model/text.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kvx {

namespace {

const QString NoneStored = QStringLiteral("NONE STORED");

// What a record's value is and which settings it feeds.
enum class RecordValue {
    Text,         // the value as it stands, in `setting`
    RemoteMemory, // frequency (7), CTCSS (2), mode, radio mode of one remote-base memory
    Words,        // one byte per vocabulary word, in `setting`
    Keys,         // one character per DTMF key and two more, in `setting`
};

struct OptionRecord {
    const char* tag;
    RecordValue value;
    SettingAccessor setting = nullptr; // nullptr for a remote-base memory
    int numberWidth = 0;               // characters of the number after the tag; 0: none
    int offset = 0;                    // target = number + offset
    int last = 1;                      // targets are 1 .. last
};

template <auto Member> QString& single(SettingsModel& m, int) {
    return m.*Member;
}
template <auto Member> QString& element(SettingsModel& m, int index) {
    return (m.*Member)[index];
}

constexpr int AutoDialCount = 200;
constexpr int TollRestrictCount = 100;

// "RI" records carry nothing the configuration keeps: they are read and dropped.
const std::vector<OptionRecord>& autopatchRecords() {
    static const std::vector<OptionRecord> records{
        {"RA", RecordValue::Text, element<&SettingsModel::AutoDial>, 3, 0, AutoDialCount},
        {"RT", RecordValue::Text, element<&SettingsModel::TollRestrict>, 3, 0, TollRestrictCount},
        {"RS", RecordValue::Text, single<&SettingsModel::AnswerCode>},
        {"RR", RecordValue::Text, single<&SettingsModel::RingNumber>},
    };
    return records;
}

const std::vector<OptionRecord>& rtcRecords() {
    static const std::vector<OptionRecord> records{
        {"T1", RecordValue::RemoteMemory, nullptr, 2, 10, RemoteMemoryMax},
        {"T2", RecordValue::Words, element<&SettingsModel::MessageMacro>, 2, 40, MessageMacroMax},
        {"T3", RecordValue::Keys, element<&SettingsModel::DTMFMemory>, 2, 20, DTMFMemoryMax},
    };
    return records;
}

QList<QByteArray> allLines(QIODevice& dump) {
    QList<QByteArray> lines;
    ImageLines reader(dump);
    while (std::optional<QByteArray> line = reader.next()) lines.append(*std::move(line));
    return lines;
}

int target(const OptionRecord& r, const QByteArray& line) {
    if (r.numberWidth == 0) return 1;
    const int m = RecordIndex(line.mid(2, r.numberWidth)) + r.offset;
    if (m < 1 || m > r.last) throw decodeError(DecodeError::SubscriptOutOfRange);
    return m;
}

// The remote-base memory fields in the order and widths of a "T1" value.
struct MemoryField {
    QString& (*setting)(SettingsModel&, int);
    int width;
};
constexpr MemoryField MemoryFields[] = {
    {element<&SettingsModel::FreqString>, 7},
    {element<&SettingsModel::CTCSS>, 2},
    {element<&SettingsModel::CTCSSMode>, 1},
    {element<&SettingsModel::RadioMode>, 1},
};

// An entry of a memory, message or list that holds nothing.
bool isEmptyEntry(const QString& text) {
    const QString t = TrimBlanks(text);
    return t.isEmpty() || t == NoneStored || t == QLatin1String("NONE");
}

// A word code a "T2" value reads as no word.
constexpr char NoWord = '\xFF';

void decodeRecord(const OptionRecord& r, const QByteArray& line, SettingsModel& m) {
    const QByteArray value = line.mid(2 + r.numberWidth);
    switch (r.value) {
    case RecordValue::Text:
        r.setting(m, target(r, line)) = QString::fromLatin1(value);
        return;
    case RecordValue::RemoteMemory: {
        const int mem = target(r, line);
        qsizetype at = 0;
        for (const MemoryField& f : MemoryFields) {
            // A field beyond the end of a short line is cut short or empty.
            f.setting(m, mem) = QString::fromLatin1(value.mid(at, f.width));
            at += f.width;
        }
        return;
    }
    case RecordValue::Words: {
        if (value.isEmpty()) return; // nothing stored, the number not tested
        // Each word followed by one blank; a code without a word adds only the blank.
        QString words;
        for (char c : value) {
            words += VocabularyCodeToWord(QString::number(static_cast<unsigned char>(c)));
            words += QLatin1Char(' ');
        }
        r.setting(m, target(r, line)) = words;
        return;
    }
    case RecordValue::Keys: {
        // The last two characters of the value are not keys.
        QString keys;
        for (char c : value.chopped(qMin<qsizetype>(2, value.size()))) {
            keys += QChar(static_cast<unsigned char>(c));
            keys += QLatin1Char(' ');
        }
        r.setting(m, target(r, line)) = keys;
        return;
    }
    }
}

// The value a board holding `text` (and, for a memory, its other fields) sends; empty when the
// entry holds nothing and no record is sent.
QByteArray encodeValue(const OptionRecord& r, SettingsModel& m, int index) {
    switch (r.value) {
    case RecordValue::Text: {
        const QString& text = r.setting(m, index);
        return TrimBlanks(text).isEmpty() ? QByteArray() : ToLatin1(text);
    }
    case RecordValue::RemoteMemory: {
        // A field the memory does not hold is blank in its place, as the controller keeps it;
        // so is a frequency whose offset was never chosen (it is never uploaded).
        QByteArray fields;
        for (const MemoryField& f : MemoryFields) {
            const QString& v = f.setting(m, index);
            const bool held = !isEmptyEntry(v) && FrequencyWithoutOffset(v).isNull();
            fields += ToLatin1(held ? TrimBlanks(v) : QString()).leftJustified(f.width, ' ', true);
        }
        return fields.trimmed().isEmpty() ? QByteArray() : fields;
    }
    case RecordValue::Words: {
        const QString& text = r.setting(m, index);
        if (isEmptyEntry(text)) return {};
        // The words as the decoder leaves them, each followed by one blank; an empty one
        // between two blanks is a word without a code.
        QString words = text;
        if (words.endsWith(QLatin1Char(' '))) words.chop(1);
        QByteArray codes;
        for (const QString& word : words.split(QLatin1Char(' '))) {
            const QString code = VocabularyWordToCode(word);
            codes += code.isEmpty() ? NoWord : static_cast<char>(ValClamped(code, 0, 255));
        }
        return codes;
    }
    case RecordValue::Keys: {
        const QString& text = r.setting(m, index);
        if (isEmptyEntry(text)) return {};
        return ToLatin1(text).replace(' ', QByteArray()) + "\xFF\xFF";
    }
    }
    return {};
}

void decodeRecords(const std::vector<OptionRecord>& records, QIODevice& dump, SettingsModel& m) {
    const QList<QByteArray> lines = allLines(dump);
    for (const OptionRecord& r : records)
        for (const QByteArray& line : lines)
            if (line.startsWith(r.tag)) decodeRecord(r, line, m);
}

QList<QByteArray> encodeRecords(const std::vector<OptionRecord>& records,
                                const ControllerSettings& settings) {
    // The records reach settings through the whole model.
    auto m = std::make_unique<SettingsModel>();
    static_cast<ControllerSettings&>(*m) = settings;
    QList<QByteArray> out;
    for (const OptionRecord& r : records)
        for (int index = r.offset + 1; index <= r.last; ++index) {
            const QByteArray value = encodeValue(r, *m, index);
            if (value.isEmpty()) continue;
            const QByteArray number =
                r.numberWidth == 0
                    ? QByteArray()
                    : QByteArray::number(index - r.offset).rightJustified(r.numberWidth, '0');
            out.append(r.tag + number + value + "\r\n");
        }
    return out;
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
    decodeRecords(autopatchRecords(), dump, m);
}

void DecodeRTCRecords(QIODevice& dump, SettingsModel& m) {
    decodeRecords(rtcRecords(), dump, m);
}

QList<QByteArray> EncodeAutopatchRecords(const ControllerSettings& settings) {
    return encodeRecords(autopatchRecords(), settings);
}

QList<QByteArray> EncodeRTCRecords(const ControllerSettings& settings) {
    return encodeRecords(rtcRecords(), settings);
}

} // namespace kvx
