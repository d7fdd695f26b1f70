#include "download/eram_decoder.h"

#include "download/decode_errors.h"
#include "download/eram_layout.h"
#include "download/image_lines.h"
#include "download/image_values.h"
#include "download/single_bits.h"
#include "model/settings_model.h"
#include "model/tables/init_dtmf.h"
#include "model/tables/init_ids.h"
#include "model/text.h"

#include <array>

namespace kvx {

namespace {

const QString NoneStored = QStringLiteral("NONE STORED");

QString latin1(const QByteArray& bytes) {
    return QString::fromLatin1(bytes);
}

// A text built from characters ends at its first character of code 0.
QString cutAtNul(QString text) {
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) text.truncate(nul);
    return text;
}

QString padTo2(QString text) {
    return text.size() < 2 ? QLatin1Char('0') + text : text;
}

// Macro function numbers have at least three digits: 7 is "007".
QString functionNumber(int code) {
    const QString digits = QString::number(code < 0 ? -code : code).rightJustified(3, u'0');
    return code < 0 ? QLatin1Char('-') + digits : digits;
}

// Keeps the first `length` tokens of a list of tokens each followed by one blank. An empty
// first token stops the cut, so the identification is then empty whatever its length.
QString cutToLength(const QString& list, double length) {
    QString result;
    qsizetype pos = 0;
    for (int round = 1; round <= length; ++round) {
        const qsizetype blank = list.indexOf(QLatin1Char(' '), pos);
        if (blank <= 0) break; // nothing changes in this or any later round
        result += QStringView(list).mid(pos, blank - pos);
        result += QLatin1Char(' ');
        pos = blank + 1;
    }
    return TrimBlanks(result);
}

QString meterTypeCode(double word) {
    static constexpr struct {
        int word;
        const char* code;
    } map[] = {{0, "0"}, {224, "1"}, {62, "2"}, {227, "3"}, {101, "4"}, {150, "5"}, {176, "6"}};
    for (const auto& m : map)
        if (word == m.word) return QString::fromLatin1(m.code);
    return {};
}

// One decoded instance: the text to store and, for the rules, the value it came from.
struct Decoded {
    QString text;
    QByteArray raw; // value text of a one-line field
    double number = 0;
};

Decoded textOnly(QString text) {
    Decoded d;
    d.text = std::move(text);
    return d;
}

class EramDecoder {
public:
    EramDecoder(QIODevice& image, SettingsModel& model) : lines_(image), m_(model) {}

    void decodeField(const ImageField& f) {
        for (int i = f.first; i < f.first + f.count; ++i) {
            if (f.kind == FieldKind::DayRule) {
                dayRule(i);
                continue;
            }
            const Decoded d = decode(f, i);
            if (f.setting) f.setting(m_, i) = applyRule(f.rule, d);
        }
    }

private:
    QByteArray value() { return ImageValue(lines_.take()); }
    void discard(int n) {
        for (int i = 0; i < n; ++i) lines_.take();
    }
    double number() { return LeadingNumber(value()); }
    double word() {
        const double low = number();
        return low + 256 * number();
    }
    Decoded single() {
        Decoded d;
        d.raw = value();
        d.text = latin1(d.raw);
        d.number = LeadingNumber(d.raw);
        return d;
    }
    Decoded fromWord() {
        Decoded d;
        d.number = word();
        d.text = latin1(NumberText(d.number));
        return d;
    }

    Decoded decode(const ImageField& f, int index) {
        switch (f.kind) {
        case FieldKind::Text:
            return single();
        case FieldKind::Trimmed: {
            Decoded d = single();
            d.text = TrimBlanks(d.text);
            return d;
        }
        case FieldKind::Number: {
            Decoded d = single();
            d.text = latin1(NumberText(d.number));
            return d;
        }
        case FieldKind::Word:
            return fromWord();
        case FieldKind::BlankWord: {
            Decoded d = fromWord();
            d.text.prepend(QLatin1Char(' '));
            return d;
        }
        case FieldKind::SignedWord:
            return textOnly(signedWord());
        case FieldKind::Calibration:
            return textOnly(calibration());
        case FieldKind::Prefix:
            return textOnly(prefix(f.size));
        case FieldKind::RemoteBasePrefix:
            return textOnly(remoteBasePrefix());
        case FieldKind::CWList:
            return textOnly(cwList(Val(f.length(m_, index))));
        case FieldKind::VoiceList:
            return textOnly(voiceList(Val(f.length(m_, index))));
        case FieldKind::MessageList:
            return textOnly(messageList());
        case FieldKind::MacroList:
            return textOnly(macroList(f.size));
        case FieldKind::MacroKeyCode:
            return textOnly(macroKeyCode());
        case FieldKind::DTMFMemory:
            return textOnly(dtmfMemory());
        case FieldKind::RemoteBaseMemory:
            return textOnly(remoteBaseMemory());
        case FieldKind::SetPoint:
            return textOnly(setPoint());
        case FieldKind::MeterType:
            return textOnly(meterTypeCode(word()));
        case FieldKind::IDExtras: {
            Decoded d = single();
            // A byte 255 is a slot the controller never set; the loader defaults it.
            if (CharacterCode(d.raw) == 255) d.text.clear();
            return d;
        }
        case FieldKind::Skip:
            discard(f.size);
            return {};
        case FieldKind::DayRule:
            break;
        }
        return {};
    }

    static QString applyRule(FieldRule rule, const Decoded& d) {
        switch (rule) {
        case FieldRule::None:
            break;
        case FieldRule::FlagElseZero:
            if (d.text != QLatin1String("0") && d.text != QLatin1String("1"))
                return QStringLiteral("0");
            break;
        case FieldRule::EmptyIf255:
            if (d.number == 255) return {};
            break;
        case FieldRule::ZeroIf255:
            if (d.number == 255) return QStringLiteral("0");
            break;
        case FieldRule::Text255IsZero:
            if (d.raw == "255") return QStringLiteral("0");
            break;
        case FieldRule::MeterAlarmType:
            if (d.number == 255) return QStringLiteral("0");
            if (d.text == QLatin1String("20") || d.text == QLatin1String("21") ||
                d.text == QLatin1String("22"))
                return d.text.right(1);
            break;
        case FieldRule::AtMost90:
            // Compared as it stands, neither rounded nor bounded: "90.4" and "99999" are
            // above 90; a text that is no number stops the decode.
            if (NumberValue(d.raw) > 90) return QStringLiteral("90");
            break;
        case FieldRule::MacroAbove90Is1:
            if (d.number > 90) return QStringLiteral("1");
            break;
        case FieldRule::ZeroIs0000:
            if (d.number == 0) return QStringLiteral("0000");
            break;
        case FieldRule::EmptyIsZero:
            if (d.text.isEmpty()) return QStringLiteral("0");
            break;
        case FieldRule::Hour:
            if (d.number == 255) return padTo2({});
            if (d.number == 254) return QStringLiteral("0A");
            return padTo2(d.text);
        case FieldRule::Minute:
            if (d.number == 255) return padTo2({});
            return padTo2(d.text);
        case FieldRule::ScheduledMacro:
            if (d.number < 1) return QStringLiteral("01");
            if (d.number == 255) return padTo2({});
            return padTo2(d.text);
        }
        return d.text;
    }

    void dayRule(int i) {
        const QString t = latin1(value());
        if (t.size() == 2) {
            m_.Monthly[i] = QStringLiteral("1");
            m_.Week[i] = t.left(1);
            m_.DOW[i] = t.mid(1);
        } else {
            m_.Monthly[i] = QStringLiteral("0");
            m_.DOW[i] = t;
        }
    }

    QString signedWord() {
        auto byte = [this] {
            const double b = RoundHalfEven(number());
            if (b < 0 || b > 255) throw decodeError(DecodeError::Overflow);
            return static_cast<int>(b);
        };
        const int low = byte();
        int v = low + 256 * byte();
        if (v >= 32768) v -= 65536;
        return v < 0 ? QLatin1Char('A') + QString::number(-v) : QString::number(v);
    }

    QString calibration() {
        // A byte 255 is memory the controller never wrote; it adds nothing.
        auto part = [this] {
            const double b = number();
            return b == 255 ? 0.0 : b;
        };
        const double low = part();
        return latin1(NumberText(low + 256 * part()));
    }

    QString prefix(int n) {
        QString r;
        for (int i = 1; i <= n; ++i) {
            const QByteArray raw = value();
            const int c = CharacterCode(raw);
            if (raw == "0") {
                discard(n - i);
                break;
            }
            if (i < n) r += QChar(c);
        }
        return cutAtNul(r);
    }

    QString remoteBasePrefix() {
        QString r;
        for (int i = 1; i <= 6; ++i) {
            const int c = CharacterCode(value());
            if (c == 252 || c == 253 || c == '0') continue;
            if (i < 6) r += QChar(c);
        }
        return cutAtNul(r);
    }

    QString cwList(double length) {
        QString list;
        for (int i = 0; i < 15; ++i) {
            list += CWCodeToChar(latin1(value()));
            list += QLatin1Char(' ');
        }
        return cutToLength(list, length);
    }

    QString voiceList(double length) {
        QString list;
        for (int i = 0; i < 22; ++i) {
            list += VocabularyCodeToWord(latin1(NumberText(word())));
            list += QLatin1Char(' ');
        }
        return cutToLength(list, length);
    }

    QString messageList() {
        QString r;
        bool ended = false;
        for (int i = 1; i <= 10; ++i) {
            const QByteArray raw = value();
            if (raw == "0") ended = true;
            if (ended || i == 10) continue;
            r += raw == "255" ? QStringLiteral("ZERO") : VocabularyCodeToWord(latin1(raw));
            r += QLatin1Char(' ');
        }
        r = TrimBlanks(r);
        return r.isEmpty() ? NoneStored : r;
    }

    QString macroList(int n) {
        std::array<int, 16> b{};
        for (int i = 0; i < n; ++i) b[i] = WholeNumber(value());
        QString r;
        int i = 0; // 0-based: b[i] is byte i + 1
        while (i < n && b[i] != 0) {
            int code = b[i++];
            bool complete = true;
            for (int k = 0; k < 3 && b[i - 1] == 255; ++k) {
                if (i >= n) {
                    // A 16-byte macro never escapes past its end; in a 7-byte macro the code
                    // whose escape runs past the block is dropped.
                    if (n == 16) throw decodeError(DecodeError::SubscriptOutOfRange);
                    complete = false;
                    break;
                }
                code += b[i++];
            }
            if (!complete) break;
            r += functionNumber(code);
            r += QLatin1Char(' ');
        }
        r.chop(1);
        return r.isEmpty() ? NoneStored : r;
    }

    QString macroKeyCode() {
        QString chars;
        for (int i = 1; i <= 5; ++i) {
            const int c = CharacterCode(value());
            if (c == 0) {
                discard(5 - i);
                break;
            }
            if (i < 5) chars += QChar(c);
        }
        return DecodeMacroCode(chars);
    }

    QString dtmfMemory() {
        std::array<int, 11> c{};
        for (int& code : c) code = CharacterCode(value());
        QString r;
        for (int code : c) {
            if (code == 255) break;
            r += QChar(code);
            r += QLatin1Char(' ');
        }
        r = TrimBlanks(cutAtNul(r));
        return r.isEmpty() ? NoneStored : r;
    }

    QString remoteBaseMemory() {
        QString r;
        for (int i = 0; i < 7; ++i) {
            const int c = CharacterCode(value());
            if (c != 255) r += QChar(c);
        }
        discard(1);
        r = cutAtNul(r);
        return r.isEmpty() ? NoneStored : r;
    }

    QString setPoint() {
        std::array<int, 4> bytes{};
        for (int& b : bytes) b = CharacterCode(value());
        if (bytes == std::array<int, 4>{255, 255, 255, 255}) return QStringLiteral("0");
        // The product is formed in single precision, as the controller's value is one.
        const float hundredfold = BytesToSingle(bytes) * 100.0f;
        const double r = RoundHalfEven(static_cast<double>(hundredfold));
        if (!(r >= -35000 && r <= 35000)) throw decodeError(DecodeError::Overflow);
        return QString::number(static_cast<int>(r));
    }

    ImageLines lines_;
    SettingsModel& m_;
};

} // namespace

void DecodeEramImage(QIODevice& image, SettingsModel& model, QString& location) {
    EramDecoder decoder(image, model);
    for (const ImageSection& section : EramLayout()) {
        location = QString::fromLatin1(section.location);
        for (const ImageField& f : section.fields) decoder.decodeField(f);
    }
}

QString DecodeMacroCode(const QString& text) {
    QString keys;
    const qsizetype n = qMin<qsizetype>(text.size(), 4);
    for (qsizetype i = 0; i < n; ++i) {
        const int b = text.at(i).unicode() & 0xFF;
        for (int half : {b % 16, b / 16}) keys += DTMFKeyFromCode(QString::number(half));
    }
    return keys;
}

} // namespace kvx
