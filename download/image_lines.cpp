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

std::optional<QByteArray> ImageLines::next() {
    qsizetype searchFrom = pos_;
    for (;;) {
        const qsizetype cr = buffer_.indexOf('\r', searchFrom);
        if ((cr >= 0 ? cr : buffer_.size()) - pos_ > ImageLineLimit)
            throw decodeError(DecodeError::LineTooLong);
        if (cr >= 0) {
            QByteArray line = buffer_.mid(pos_, cr - pos_);
            pos_ = cr + 1;
            // The LF of a CR LF pair may start the next chunk.
            if (pos_ == buffer_.size()) fill();
            if (pos_ < buffer_.size() && buffer_.at(pos_) == '\n') ++pos_;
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

QByteArray ImageLines::take() {
    std::optional<QByteArray> line = next();
    if (!line) throw decodeError(DecodeError::InputPastEnd);
    return *std::move(line);
}

QByteArray ImageValue(const QByteArray& line) {
    const qsizetype comma = line.indexOf(',');
    return comma < 0 ? line : line.mid(comma + 1);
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

// A garbled index is shown cut short.
QString shownIndex(const QByteArray& index) {
    constexpr qsizetype Shown = 24;
    return index.size() > Shown ? QString::fromLatin1(index.left(Shown)) + QStringLiteral("...")
                                : QString::fromLatin1(index);
}

} // namespace

bool ImageLineOrder::take(const QByteArray& line) {
    if (broken()) return false;
    if (lines_ >= EramLineCount) return true;
    const int before = lines_++; // lines before this one
    const qsizetype comma = line.indexOf(',');
    if (comma < 0) return true;
    const QByteArray index = line.left(comma);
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
                          .arg(QString::number(before + 1), shownIndex(index));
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
                      .arg(QString::number(before + 1), shownIndex(index), dueText(before));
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

} // namespace kvx
