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
#include "storage/ini.h"

#include <QStringList>

#include <array>
#include <cstring>
#include <memory>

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

// What a decoded value holds in place of a character a database value cannot hold (a byte 13
// or 10 in a text cell): a character no setting accepts, so that the value is written like any
// other and the load reports the setting and gives it its default.
constexpr char16_t Unstorable = u'?';

QString storable(QString text) {
    for (QChar& c : text)
        if (!FitsDatabaseValue(c)) c = QChar(Unstorable);
    return text;
}

QString padTo2(QString text) {
    return text.size() < 2 ? QLatin1Char('0') + text : text;
}

QStringList tokens(const QString& text) {
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The elements of a CW or voice identification: its tokens in order, an empty one where a code
// had no character or word (two blanks in a row), so that the length counts it too.
QStringList elements(const QString& text) {
    const QString t = TrimBlanks(text);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char(' '));
}

// A memory, macro or list that holds nothing: blank, or a text the program shows for none.
bool isEmptyEntry(const QString& text) {
    const QString t = TrimBlanks(text);
    return t.isEmpty() || t == NoneStored || t == QLatin1String("NONE");
}

// The lines of an image being read, each taken as its value text.
class ImageIn {
public:
    explicit ImageIn(QIODevice& image) : lines_(image, LineEnds::Any) {}

    QByteArray value() { return ImageValue(lines_.take()); }
    // Lines read so far.
    int linesRead() const { return lines_.count(); }
    void discard(int n) {
        for (int i = 0; i < n; ++i) lines_.take();
    }
    int code() { return CharacterCode(value()); }
    double number() { return LeadingNumber(value()); }
    // A byte of a word: the digits its text begins with. A word is unsigned, so a sign or a
    // fraction is no part of it; the loader judges what the digits make.
    double wordByte() { return LeadingDigits(value()); }
    double word() {
        const double low = wordByte();
        return low + 256 * wordByte();
    }

private:
    ImageLines lines_;
};

// The bytes of an image being written. A value that does not fit its field is cut to it.
class ImageOut {
public:
    void byte(int v) { bytes_.append(static_cast<char>(qBound(0, v, 255))); }
    void fill(int count, int v) {
        for (int i = 0; i < count; ++i) byte(v);
    }
    // One byte holding the number of the text.
    void number(const QString& text) { byte(static_cast<int>(ValClamped(text, 0, 255))); }
    void word(int v) {
        v &= 0xFFFF;
        byte(v & 0xFF);
        byte(v >> 8);
    }
    void word(const QString& text) { word(static_cast<int>(ValClamped(text, 0, 65535))); }
    // Character codes, the latin-1 bytes of the text.
    void chars(const QByteArray& text) {
        for (char c : text) byte(static_cast<unsigned char>(c));
    }

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Each kind of field below: how its lines become the stored text, and how a stored text
// becomes its bytes again. The encoders take what the decoders give and what a person may
// type in a database (blanks, "NONE"); a value that cannot be held is cut to what can.

// Signed word: two's complement, low byte first; a negative value is "A" and its magnitude.
QString decodeSignedWord(ImageIn& in) {
    auto byte = [&in] {
        const double b = RoundHalfEven(in.number());
        if (b < 0 || b > 255) throw decodeError(DecodeError::Overflow);
        return static_cast<int>(b);
    };
    const int low = byte();
    int v = low + 256 * byte();
    if (v >= 32768) v -= 65536;
    return v < 0 ? QLatin1Char('A') + QString::number(-v) : QString::number(v);
}
void encodeSignedWord(ImageOut& out, const QString& text) {
    const QString s = TrimBlanks(text);
    const bool negative = s.startsWith(QLatin1Char('A')) || s.startsWith(QLatin1Char('-'));
    const int magnitude = static_cast<int>(ValClamped(negative ? s.mid(1) : s, 0, 32767));
    out.word(negative ? 65536 - magnitude : magnitude);
}

// Calibration: a word in which a byte 255, memory the controller never wrote, adds nothing.
// It is written as any other word.
QString decodeCalibration(ImageIn& in) {
    auto part = [&in] {
        const double b = in.wordByte();
        return b == 255 ? 0.0 : b;
    };
    const double low = part();
    return latin1(NumberText(low + 256 * part()));
}

// Prefix of n: up to n - 1 character codes ended by a line "0"; the last line never kept.
QString decodePrefix(ImageIn& in, int n) {
    QString r;
    for (int i = 1; i <= n; ++i) {
        const QByteArray raw = in.value();
        const int c = CharacterCode(raw);
        if (raw == "0") {
            in.discard(n - i);
            break;
        }
        if (i < n) r += QChar(c);
    }
    return cutAtNul(r);
}
void encodePrefix(ImageOut& out, const QString& text, int n) {
    const QByteArray chars = ToLatin1(text).left(n - 1);
    out.chars(chars);
    out.fill(n - static_cast<int>(chars.size()), 0);
}

// Remote base prefix: six character codes; 252, 253 and the digit "0" are dropped.
QString decodeRemoteBasePrefix(ImageIn& in) {
    QString r;
    for (int i = 1; i <= 6; ++i) {
        const int c = in.code();
        if (c == 252 || c == 253 || c == '0') continue;
        if (i < 6) r += QChar(c);
    }
    return cutAtNul(r);
}
void encodeRemoteBasePrefix(ImageOut& out, const QString& text) {
    // "0" is the prefix the editor shows for none.
    encodePrefix(out, text == QLatin1String("0") ? QString() : text, 6);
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

// CW list: 15 CW character codes, cut to the length read earlier.
QString decodeCWList(ImageIn& in, double length) {
    QString list;
    for (int i = 0; i < CWListTokens; ++i) {
        list += CWCodeToChar(latin1(in.value()));
        list += QLatin1Char(' ');
    }
    return cutToLength(list, length);
}
// The code of a table entry; `none`, a code the table does not hold, for an empty element (or
// one the table does not know), so that it reads back empty.
int codeOr(const QString& code, int none) {
    return code.isEmpty() ? none : static_cast<int>(ValClamped(code, 0, 65535));
}

// A CW code without a character, in place of an empty element and after the last one.
constexpr int NoCharacter = 255;

void encodeCWList(ImageOut& out, const QString& text) {
    const QStringList list = elements(text).mid(0, CWListTokens);
    for (const QString& e : list) out.byte(codeOr(CWCharToCode(e), NoCharacter));
    out.fill(CWListTokens - static_cast<int>(list.size()), NoCharacter);
}

// Voice list: 22 words of two lines, each a vocabulary code, cut to the length read earlier.
QString decodeVoiceList(ImageIn& in, double length) {
    QString list;
    for (int i = 0; i < VoiceListWords; ++i) {
        list += VocabularyCodeToWord(latin1(NumberText(in.word())));
        list += QLatin1Char(' ');
    }
    return cutToLength(list, length);
}
// A word code without a word, in place of an empty element and after the last one.
constexpr int NoWord = 255;

void encodeVoiceList(ImageOut& out, const QString& text) {
    const QStringList list = elements(text).mid(0, VoiceListWords);
    for (const QString& e : list) out.word(codeOr(VocabularyWordToCode(e), NoWord));
    for (qsizetype i = list.size(); i < VoiceListWords; ++i) out.word(NoWord);
}

// Message list: up to nine one-byte vocabulary codes ended by 0; the word of code 0 is 255.
QString decodeMessageList(ImageIn& in) {
    QString r;
    bool ended = false;
    for (int i = 1; i <= 10; ++i) {
        const QByteArray raw = in.value();
        if (raw == "0") ended = true;
        if (ended || i == 10) continue;
        r += raw == "255" ? QStringLiteral("ZERO") : VocabularyCodeToWord(latin1(raw));
        r += QLatin1Char(' ');
    }
    r = TrimBlanks(r);
    return r.isEmpty() ? NoneStored : r;
}
void encodeMessageList(ImageOut& out, const QString& text) {
    int used = 0;
    if (!isEmptyEntry(text)) {
        for (const QString& token : tokens(text)) {
            if (used == 9) break;
            const QString code = VocabularyWordToCode(token);
            if (code.isEmpty()) continue;
            const int v = static_cast<int>(ValClamped(code, 0, 255));
            out.byte(v == 0 ? 255 : v);
            ++used;
        }
    }
    out.fill(10 - used, 0);
}

// Macro function numbers have at least three digits: 7 is "007".
QString functionNumber(int code) {
    const QString digits = QString::number(code < 0 ? -code : code).rightJustified(3, u'0');
    return code < 0 ? QLatin1Char('-') + digits : digits;
}

// Macro list of n: function codes, each a byte below 255 or up to three escape bytes 255
// that add the next byte; ended by 0.
QString decodeMacroList(ImageIn& in, int n) {
    std::array<int, 16> b{};
    for (int i = 0; i < n; ++i) b[i] = WholeNumber(in.value());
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
void encodeMacroList(ImageOut& out, const QString& text, int n) {
    // A code that does not fit is left out with those after it.
    QList<int> bytes;
    if (!isEmptyEntry(text)) {
        for (const QString& token : tokens(text)) {
            int code = static_cast<int>(ValClamped(token, 0, 4 * 255));
            QList<int> one;
            for (int escapes = 0; code >= 255 && escapes < 3; ++escapes) {
                one.append(255);
                code -= 255;
            }
            one.append(code);
            if (code == 0 && one.size() == 1) continue; // a 0 would end the list
            if (bytes.size() + one.size() > n) break;
            bytes += one;
        }
    }
    for (int b : bytes) out.byte(b);
    out.fill(n - static_cast<int>(bytes.size()), 0);
}

// Macro key code: up to four bytes of DTMF keys, two to a byte, low half first; ended by 0.
QString decodeMacroKeyCode(ImageIn& in) {
    QString chars;
    for (int i = 1; i <= 5; ++i) {
        const int c = in.code();
        if (c == 0) {
            in.discard(5 - i);
            break;
        }
        if (i < 5) chars += QChar(c);
    }
    return DecodeMacroCode(chars);
}
void encodeMacroKeyCode(ImageOut& out, const QString& text) {
    QList<int> halves;
    for (const QChar c : text) {
        const int row = FindDTMFKey(QString(c));
        if (row < 1) continue;
        const int code = DTMFKeys[row - 1].code;
        if (code < 16 && halves.size() < 8) halves.append(code);
    }
    int written = 0;
    for (qsizetype i = 0; i < halves.size(); i += 2, ++written)
        out.byte(halves[i] + 16 * (i + 1 < halves.size() ? halves[i + 1] : 0));
    out.fill(5 - written, 0);
}

// DTMF memory: 11 key characters ended by 255.
QString decodeDTMFMemory(ImageIn& in) {
    std::array<int, 11> c{};
    for (int& code : c) code = in.code();
    QString r;
    for (int code : c) {
        if (code == 255) break;
        r += QChar(code);
        r += QLatin1Char(' ');
    }
    r = TrimBlanks(cutAtNul(r));
    return r.isEmpty() ? NoneStored : r;
}
void encodeDTMFMemory(ImageOut& out, const QString& text) {
    QByteArray keys;
    if (!isEmptyEntry(text)) keys = ToLatin1(text).replace(' ', QByteArray()).left(11);
    out.chars(keys);
    out.fill(11 - static_cast<int>(keys.size()), 255);
}

// Remote-base memory: seven frequency and offset characters and a line not used.
QString decodeRemoteBaseMemory(ImageIn& in) {
    QString r;
    for (int i = 0; i < 7; ++i) {
        const int c = in.code();
        if (c != 255) r += QChar(c);
    }
    in.discard(1);
    r = cutAtNul(r);
    return r.isEmpty() ? NoneStored : r;
}
void encodeRemoteBaseMemory(ImageOut& out, const QString& text) {
    QByteArray chars;
    if (!isEmptyEntry(text)) chars = ToLatin1(text).left(7);
    out.chars(chars);
    out.fill(8 - static_cast<int>(chars.size()), 255);
}

// Set point: a single-precision number, least significant byte first, stored in hundredths.
QString decodeSetPoint(ImageIn& in) {
    std::array<int, 4> bytes{};
    for (int& b : bytes) b = in.code();
    if (bytes == std::array<int, 4>{255, 255, 255, 255}) return QStringLiteral("0");
    // The product is formed in single precision, as the controller's value is one.
    const float hundredfold = BytesToSingle(bytes) * 100.0f;
    const double r = RoundHalfEven(static_cast<double>(hundredfold));
    if (!(r >= -35000 && r <= 35000)) throw decodeError(DecodeError::Overflow);
    return QString::number(static_cast<int>(r));
}
void encodeSetPoint(ImageOut& out, const QString& text) {
    const QString s = TrimBlanks(text);
    const bool negative = s.startsWith(QLatin1Char('A')) || s.startsWith(QLatin1Char('-'));
    float v = static_cast<float>(Val(negative ? QStringView(s).mid(1) : QStringView(s)) / 100.0);
    if (negative) v = -v;
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) out.byte(static_cast<int>((bits >> (8 * i)) & 0xFF));
}

// Meter type: the word the controller keeps for each meter type code "0" to "6".
constexpr int MeterTypeWords[] = {0, 224, 62, 227, 101, 150, 176};

QString decodeMeterType(ImageIn& in) {
    const double word = in.word();
    for (int code = 0; code < int(std::size(MeterTypeWords)); ++code)
        if (word == MeterTypeWords[code]) return QString::number(code);
    return {};
}
void encodeMeterType(ImageOut& out, const QString& text) {
    const QString c = TrimBlanks(text);
    const bool known = c.size() == 1 && c[0] >= QLatin1Char('0') && c[0] <= QLatin1Char('6');
    out.word(known ? MeterTypeWords[c[0].unicode() - '0'] : 255);
}

// Day rule: one line feeding DOW, Monthly and Week of the same setpoint; a monthly setpoint
// is its week and day of the week in two characters.
void decodeDayRule(ImageIn& in, SettingsModel& m, int i) {
    const QString t = storable(latin1(in.value()));
    if (t.size() == 2) {
        m.Monthly[i] = QStringLiteral("1");
        m.Week[i] = t.left(1);
        m.DOW[i] = t.mid(1);
    } else {
        m.Monthly[i] = QStringLiteral("0");
        m.DOW[i] = t;
    }
}
void encodeDayRule(ImageOut& out, const SettingsModel& m, int i) {
    if (m.Monthly[i] == QLatin1String("1"))
        out.number(TrimBlanks(m.Week[i]) + TrimBlanks(m.DOW[i]));
    else
        out.number(m.DOW[i]);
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

// What a field's rule stores in place of the decoded text.
QString storedText(FieldRule rule, const Decoded& d) {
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

// The other way: the value a stored text stands for where a rule gave it. The rules that map
// many values to one text leave the text to be encoded as it stands.
QString encodedText(FieldRule rule, const QString& stored) {
    const QString erased = QStringLiteral("255");
    switch (rule) {
    case FieldRule::EmptyIf255:
        return stored.isEmpty() ? erased : stored;
    // An erased set point reads back as "0" (a byte 255, padded): "00" is midnight, "01" the
    // first macro.
    case FieldRule::Minute:
    case FieldRule::ScheduledMacro:
        return stored.isEmpty() || stored == QLatin1String("0") ? erased : stored;
    case FieldRule::Hour:
        if (stored == QLatin1String("0A")) return QStringLiteral("254");
        return stored.isEmpty() || stored == QLatin1String("0") ? erased : stored;
    case FieldRule::EmptyIsZero:
        return stored == QLatin1String("0") ? QString() : stored;
    case FieldRule::None:
    case FieldRule::FlagElseZero:
    case FieldRule::ZeroIf255:
    case FieldRule::Text255IsZero:
    case FieldRule::MeterAlarmType:
    case FieldRule::AtMost90:
    case FieldRule::MacroAbove90Is1:
    case FieldRule::ZeroIs0000:
        break;
    }
    return stored;
}

class EramDecoder {
public:
    EramDecoder(QIODevice& image, SettingsModel& model) : in_(image), m_(model) {}

    void decodeField(const ImageField& f, EramDecodePlace& place) {
        for (int i = f.first; i < f.first + f.count; ++i) {
            place.field = &f;
            place.index = i;
            place.firstLine = in_.linesRead() + 1;
            place.lastLine = in_.linesRead() + InstanceLines(f);
            if (f.kind == ImageFieldKind::DayRule) {
                decodeDayRule(in_, m_, i);
                continue;
            }
            const Decoded d = decode(f, i);
            if (f.setting) f.setting(m_, i) = storable(storedText(f.rule, d));
        }
    }

private:
    Decoded single() {
        Decoded d;
        d.raw = in_.value();
        d.text = latin1(d.raw);
        d.number = LeadingNumber(d.raw);
        return d;
    }
    Decoded fromWord() {
        Decoded d;
        d.number = in_.word();
        d.text = latin1(NumberText(d.number));
        return d;
    }

    Decoded decode(const ImageField& f, int index) {
        switch (f.kind) {
        case ImageFieldKind::Text:
            return single();
        case ImageFieldKind::Trimmed: {
            Decoded d = single();
            d.text = TrimBlanks(d.text);
            return d;
        }
        case ImageFieldKind::Number: {
            Decoded d = single();
            d.text = latin1(NumberText(d.number));
            return d;
        }
        case ImageFieldKind::Word:
            return fromWord();
        case ImageFieldKind::BlankWord: {
            Decoded d = fromWord();
            d.text.prepend(QLatin1Char(' '));
            return d;
        }
        case ImageFieldKind::SignedWord:
            return textOnly(decodeSignedWord(in_));
        case ImageFieldKind::Calibration:
            return textOnly(decodeCalibration(in_));
        case ImageFieldKind::Prefix:
            return textOnly(decodePrefix(in_, f.size));
        case ImageFieldKind::RemoteBasePrefix:
            return textOnly(decodeRemoteBasePrefix(in_));
        case ImageFieldKind::CWList:
            return textOnly(decodeCWList(in_, Val(f.length(m_, index))));
        case ImageFieldKind::VoiceList:
            return textOnly(decodeVoiceList(in_, Val(f.length(m_, index))));
        case ImageFieldKind::MessageList:
            return textOnly(decodeMessageList(in_));
        case ImageFieldKind::MacroList:
            return textOnly(decodeMacroList(in_, f.size));
        case ImageFieldKind::MacroKeyCode:
            return textOnly(decodeMacroKeyCode(in_));
        case ImageFieldKind::DTMFMemory:
            return textOnly(decodeDTMFMemory(in_));
        case ImageFieldKind::RemoteBaseMemory:
            return textOnly(decodeRemoteBaseMemory(in_));
        case ImageFieldKind::SetPoint:
            return textOnly(decodeSetPoint(in_));
        case ImageFieldKind::MeterType:
            return textOnly(decodeMeterType(in_));
        case ImageFieldKind::IDExtras: {
            Decoded d = single();
            // A byte 255 is a slot the controller never set; the loader defaults it.
            if (CharacterCode(d.raw) == 255) d.text.clear();
            return d;
        }
        case ImageFieldKind::Skip:
            in_.discard(f.size);
            return {};
        case ImageFieldKind::DayRule:
            break;
        }
        return {};
    }

    ImageIn in_;
    SettingsModel& m_;
};

void encodeField(ImageOut& out, SettingsModel& m, const ImageField& f) {
    for (int i = f.first; i < f.first + f.count; ++i) {
        if (f.kind == ImageFieldKind::DayRule) {
            encodeDayRule(out, m, i);
            continue;
        }
        const QString text = encodedText(f.rule, f.setting ? f.setting(m, i) : QString());
        switch (f.kind) {
        case ImageFieldKind::Text:
        case ImageFieldKind::Trimmed:
        case ImageFieldKind::Number:
            out.number(text);
            break;
        case ImageFieldKind::IDExtras:
            // No choice is the byte 255, which reads back as no choice.
            out.number(text.isEmpty() ? QStringLiteral("255") : text);
            break;
        case ImageFieldKind::Word:
        case ImageFieldKind::BlankWord:
        case ImageFieldKind::Calibration:
            out.word(text);
            break;
        case ImageFieldKind::SignedWord:
            encodeSignedWord(out, text);
            break;
        case ImageFieldKind::Prefix:
            encodePrefix(out, text, f.size);
            break;
        case ImageFieldKind::RemoteBasePrefix:
            encodeRemoteBasePrefix(out, text);
            break;
        case ImageFieldKind::CWList:
            encodeCWList(out, text);
            break;
        case ImageFieldKind::VoiceList:
            encodeVoiceList(out, text);
            break;
        case ImageFieldKind::MessageList:
            encodeMessageList(out, text);
            break;
        case ImageFieldKind::MacroList:
            encodeMacroList(out, text, f.size);
            break;
        case ImageFieldKind::MacroKeyCode:
            encodeMacroKeyCode(out, text);
            break;
        case ImageFieldKind::DTMFMemory:
            encodeDTMFMemory(out, text);
            break;
        case ImageFieldKind::RemoteBaseMemory:
            encodeRemoteBaseMemory(out, text);
            break;
        case ImageFieldKind::SetPoint:
            encodeSetPoint(out, text);
            break;
        case ImageFieldKind::MeterType:
            encodeMeterType(out, text);
            break;
        case ImageFieldKind::Skip:
            out.fill(f.size, 0);
            break;
        case ImageFieldKind::DayRule:
            break;
        }
    }
}

// The lengths that cut the CW and voice lists, counted from the lists themselves.
void countListLengths(SettingsModel& m) {
    for (const ImageSection& section : EramLayout())
        for (const ImageField& f : section.fields) {
            if (f.kind != ImageFieldKind::CWList && f.kind != ImageFieldKind::VoiceList) continue;
            const int most = f.kind == ImageFieldKind::CWList ? CWListTokens : VoiceListWords;
            for (int i = f.first; i < f.first + f.count; ++i)
                f.length(m, i) =
                    QString::number(qMin<qsizetype>(elements(f.setting(m, i)).size(), most));
        }
}

} // namespace

void DecodeEramImage(QIODevice& image, SettingsModel& model, EramDecodePlace& place) {
    EramDecoder decoder(image, model);
    for (const ImageSection& section : EramLayout()) {
        place.location = QString::fromLatin1(section.location);
        place.field = nullptr;
        for (const ImageField& f : section.fields) decoder.decodeField(f, place);
    }
}

void DecodeEramImage(QIODevice& image, SettingsModel& model, QString& location) {
    EramDecodePlace place;
    try {
        DecodeEramImage(image, model, place);
    } catch (...) {
        location = place.location;
        throw;
    }
    location = place.location;
}

QByteArray EncodeEramImage(const ControllerSettings& settings) {
    // The layout reaches settings through the whole model; the lengths are worked out in it.
    auto m = std::make_unique<SettingsModel>();
    static_cast<ControllerSettings&>(*m) = settings;
    countListLengths(*m);
    ImageOut out;
    for (const ImageSection& section : EramLayout())
        for (const ImageField& f : section.fields) encodeField(out, *m, f);
    return out.bytes();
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
