#pragma once
// Dump files are read line by line the way the controller program always read them: CR LF or
// a lone CR ends a line, a lone LF is an ordinary character of the line, and the last line may
// lack its end. The file is read in chunks, so a hostile file costs no more than its longest
// line, and no line may be longer than ImageLineLimit: no dump comes near it, so a longer line
// is no dump at all (a binary file, say) and stops the decode.

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

namespace kvx {

// Longest line, without its end, that a dump may hold.
inline constexpr qsizetype ImageLineLimit = 64 * 1024;

class ImageLines {
public:
    explicit ImageLines(QIODevice& source) : source_(source) {}

    // The next line without its end, or nullopt when the file has no more lines. A line
    // longer than ImageLineLimit is the run-time error "Bad record length".
    std::optional<QByteArray> next();
    // The next line; reading past the last line is the run-time error "Input past end of file".
    QByteArray take();
    // Number of lines handed out so far.
    int count() const { return count_; }

private:
    bool fill(); // false at end of file
    QIODevice& source_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
    int count_ = 0;
};

// The value text of a main-image line: what follows the first comma, or the whole line.
QByteArray ImageValue(const QByteArray& line);

// The order of a main image's lines. The controller writes each byte's index before the comma
// ("1499,42", counted from 0); a line that carries one must carry its own, so a line lost,
// added or repeated on the way is found where it happened instead of shifting every value
// after it. A line without a comma carries no index and is taken as it is. Only the lines the
// decode reads are looked at.
class ImageLineOrder {
public:
    // Takes the next line; false from the first line whose index is not its own on.
    bool take(const QByteArray& line);
    bool broken() const { return !broken_.isEmpty(); }
    // Where the order broke: "Line 1500 carries the index "0777" where 1499 was due."
    const QString& breakText() const { return broken_; }

private:
    int lines_ = 0;
    QString broken_;
};

} // namespace kvx
