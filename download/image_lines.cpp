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

bool ImageLineOrder::take(const QByteArray& line) {
    if (broken()) return false;
    if (lines_ >= EramLineCount) return true;
    const int due = lines_++;
    const qsizetype comma = line.indexOf(',');
    if (comma < 0) return true;
    const QByteArray index = line.left(comma);
    bool isNumber = !index.isEmpty();
    for (const char c : index) isNumber = isNumber && c >= '0' && c <= '9';
    // Leading zeros are allowed; a number too long for an int is no index of the image.
    if (isNumber && index.size() <= 9 && index.toInt() == due) return true;
    constexpr qsizetype Shown = 24; // of a garbled index
    const QString shown = index.size() > Shown
                              ? QString::fromLatin1(index.left(Shown)) + QStringLiteral("...")
                              : QString::fromLatin1(index);
    broken_ = QStringLiteral("Line %1 carries the index \"%2\" where %3 was due.")
                  .arg(QString::number(due + 1), shown, QString::number(due));
    return false;
}

} // namespace kvx
