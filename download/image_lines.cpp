#include "download/image_lines.h"

#include "download/decode_errors.h"
#include "download/eram_layout.h"

#include <QIODevice>

namespace kvx {

namespace {
constexpr qint64 ChunkSize = 64 * 1024;
}

bool ImageLines::fill() {
    if (atEnd_) return false;
    if (pos_ > 0) {
        buffer_.remove(0, pos_);
        pos_ = 0;
    }
    const QByteArray chunk = source_.read(ChunkSize);
    if (chunk.isEmpty()) {
        atEnd_ = true;
        return false;
    }
    buffer_.append(chunk);
    return true;
}

qsizetype ImageLines::lineEnd(qsizetype from) const {
    if (!lfEnds_) return buffer_.indexOf('\r', from);
    const char* const data = buffer_.constData();
    for (qsizetype i = from; i < buffer_.size(); ++i)
        if (data[i] == '\r' || data[i] == '\n') return i;
    return -1;
}

std::optional<QByteArray> ImageLines::next() {
    qsizetype searchFrom = pos_;
    for (;;) {
        const qsizetype end = lineEnd(searchFrom);
        if ((end >= 0 ? end : buffer_.size()) - pos_ > ImageLineLimit)
            throw decodeError(DecodeError::LineTooLong);
        if (end >= 0) {
            QByteArray line = buffer_.mid(pos_, end - pos_);
            const bool cr = buffer_.at(end) == '\r';
            pos_ = end + 1;
            // The LF of a CR LF pair may start the next chunk.
            if (cr && pos_ == buffer_.size()) fill();
            if (cr && pos_ < buffer_.size() && buffer_.at(pos_) == '\n') ++pos_;
            ++count_;
            return line;
        }
        const qsizetype scanned = buffer_.size() - pos_;
        if (!fill()) break;
        searchFrom = pos_ + scanned;
    }
    if (pos_ >= buffer_.size()) return std::nullopt;
    QByteArray line = buffer_.mid(pos_);
    pos_ = buffer_.size();
    ++count_;
    return line;
}

std::optional<int> ImageLines::nextLineWithText() {
    int line = count_ + 1;
    bool afterCr = false;
    for (;;) {
        const char* const data = buffer_.constData();
        for (qsizetype i = pos_; i < buffer_.size(); ++i) {
            const char c = data[i];
            if (c == '\r') {
                ++line;
                afterCr = true;
                continue;
            }
            // The LF of a CR LF pair ends nothing more; a lone one ends a line where LF ends
            // lines, and is text where it does not.
            if (c == '\n' && (afterCr || lfEnds_)) {
                if (!afterCr) ++line;
                afterCr = false;
                continue;
            }
            afterCr = false;
            if (c != ' ' && c != '\t') return line;
        }
        pos_ = buffer_.size();
        if (!fill()) return std::nullopt;
    }
}

QByteArray ImageLines::take() {
    std::optional<QByteArray> line = next();
    if (!line) throw decodeError(DecodeError::InputPastEnd);
    return *std::move(line);
}

QByteArray ImageValue(const QByteArray& line) {
    const qsizetype comma = line.indexOf(',');
    return comma < 0 ? line : line.mid(comma + 1);
}

QByteArrayView WithoutBlanks(QByteArrayView text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    qsizetype from = 0, to = text.size();
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.sliced(from, to - from);
}

namespace {

// "0x" before a hexadecimal number, as C writes it.
bool hexPrefixed(QByteArrayView text) {
    return text.startsWith("0x") || text.startsWith("0X");
}

// The number a line carries in the radix, or nullopt when its text is none. Zeros in front are
// allowed, and "0x" in front of a hexadecimal one; a text longer than any image needs is no
// number of it.
std::optional<qint64> numberIn(QByteArrayView text, int radix) {
    constexpr qsizetype Longest = 12;
    if (radix == 16 && hexPrefixed(text)) text = text.sliced(2);
    if (text.isEmpty() || text.size() > Longest) return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || digit >= radix) return std::nullopt;
        value = value * radix + digit;
    }
    return value;
}

// Text from a line, as a box shows it: cut short when long, a control character as "?".
QString shown(const QByteArray& text) {
    constexpr qsizetype Shown = 24;
    QString s = QString::fromLatin1(text.left(Shown));
    for (QChar& c : s)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) c = u'?';
    return text.size() > Shown ? s + QStringLiteral("...") : s;
}

} // namespace

bool ImageLineOrder::take(const QByteArray& line) {
    if (broken()) return false;
    if (lines_ >= EramLineCount) return true;
    const int before = lines_++; // lines before this one
    const qsizetype comma = line.indexOf(',');
    if (comma < 0) return true;
    const QByteArray index = WithoutBlanks(QByteArrayView(line).first(comma)).toByteArray();
    if (!started_) {
        bool any = false;
        for (Numbering& n : numberings_) {
            const std::optional<qint64> value = numberIn(index, n.radix);
            n.possible = value.has_value();
            if (value) n.first = *value - before;
            any = any || n.possible;
        }
        if (!any) {
            broken_ = QStringLiteral("Line %1 carries the index \"%2\", which is no number.")
                          .arg(QString::number(before + 1), shown(index));
            return false;
        }
        started_ = true;
        hexPrefix_ = hexPrefixed(index) ? index.left(2) : QByteArray();
        width_ = index.size() - hexPrefix_.size();
        return true;
    }
    bool fits[2] = {};
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        const Numbering& n = numberings_[i];
        fits[i] = n.possible && numberIn(index, n.radix) == n.first + before;
        any = any || fits[i];
    }
    if (!any) {
        broken_ = QStringLiteral("Line %1 carries the index \"%2\" where %3 was due.")
                      .arg(QString::number(before + 1), shown(index), dueText(before));
        return false;
    }
    for (int i = 0; i < 2; ++i) numberings_[i].possible = fits[i];
    return true;
}

// What the numberings still possible give the line after `before` lines, written as the first
// number was (as wide, zeros in front); hexadecimal is named as such.
QString ImageLineOrder::dueText(qint64 before) const {
    const auto written = [&](const Numbering& n) {
        const QString digits =
            QString::number(n.first + before, n.radix).toUpper().rightJustified(width_, u'0');
        return n.radix == 16 ? QString::fromLatin1(hexPrefix_) + digits : digits;
    };
    const Numbering& decimal = numberings_[0];
    const Numbering& hex = numberings_[1];
    if (!hex.possible) return written(decimal);
    if (!decimal.possible) return written(hex) + QStringLiteral(" (hexadecimal)");
    if (written(decimal) == written(hex)) return written(decimal);
    return written(decimal) + QStringLiteral(" (or ") + written(hex) +
           QStringLiteral(" in hexadecimal)");
}

namespace {

// The byte a value text holds: one or more decimal digits (zeros in front allowed) making a
// number from 0 to 255, blanks around them; nullopt for any other text.
std::optional<unsigned char> heldByte(QByteArrayView value) {
    const QByteArrayView digits = WithoutBlanks(value);
    if (digits.isEmpty()) return std::nullopt;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
        if (number > 255) return std::nullopt;
    }
    return static_cast<unsigned char>(number);
}

const QByteArray Utf8ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

} // namespace

MainImage ReadMainImage(QIODevice& image) {
    ImageLines lines(image, LineEnds::Any);
    ImageLineOrder order;
    QByteArray bytes;
    bytes.reserve(EramLineCount);
    const auto fault = [](QString words) { return MainImage{QByteArray(), std::move(words)}; };
    try {
        while (lines.count() < EramLineCount) {
            std::optional<QByteArray> line = lines.next();
            if (!line) {
                const int found = lines.count();
                return fault(QStringLiteral("It holds %1 %2 where a memory image has %3.")
                                 .arg(found)
                                 .arg(found == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
                                 .arg(EramLineCount));
            }
            // Some editors begin a text file with the mark; it is no part of the first line.
            if (lines.count() == 1 && line->startsWith(Utf8ByteOrderMark))
                line->remove(0, Utf8ByteOrderMark.size());
            if (!order.take(*line))
                return fault(QStringLiteral("Its lines are out of order. ") + order.breakText());
            const std::optional<unsigned char> byte = heldByte(ImageValue(*line));
            if (!byte)
                return fault(QStringLiteral("Line %1 holds \"%2\", which is no byte of memory (a "
                                            "number from 0 to 255, with its index and a comma in "
                                            "front or without).")
                                 .arg(lines.count())
                                 .arg(shown(*line)));
            bytes.append(static_cast<char>(*byte));
        }
        // Lines holding only blanks may end a file, however long; a line with anything else
        // in it would be a value of an image that is not this one, or a value this one lost on
        // the way.
        if (const std::optional<int> line = lines.nextLineWithText())
            return fault(QStringLiteral("Line %1 is past the last line of a memory image: an "
                                        "image has %2 lines.")
                             .arg(*line)
                             .arg(EramLineCount));
    } catch (const KvxError&) {
        return fault(QStringLiteral("Line %1 is longer than any line of a memory image.")
                         .arg(lines.count() + 1));
    }
    return MainImage{bytes, QString()};
}

QByteArray PlainImageText(const QByteArray& bytes) {
    QByteArray text;
    text.reserve(bytes.size() * 5);
    for (const char b : bytes) {
        text += QByteArray::number(static_cast<unsigned char>(b));
        text += "\r\n";
    }
    return text;
}

} // namespace kvx
