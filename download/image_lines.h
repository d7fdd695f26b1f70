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

// The order of a main image's lines. A line may carry its byte's number before the comma; the
// simulator counts from 0, a Linux tool may count from 1, or in hexadecimal ("0x" in front or
// not). The first line that carries a number starts the numbering, and every later line that
// carries one must carry its own (the first number plus the lines since), so a line lost,
// added or repeated on the way is found where it happened instead of shifting every value
// after it. Decimal and hexadecimal read alike until a number tells them apart ("0019" then
// "0020" or "001A"): both stay possible until the lines rule one out, and the order is broken
// only when neither fits every line seen. A line without a comma carries no number and is
// taken as it is. Only the lines the decode reads are looked at.
class ImageLineOrder {
public:
    // Takes the next line; false from the first line that fits no numbering on.
    bool take(const QByteArray& line);
    bool broken() const { return !broken_.isEmpty(); }
    // Where the order broke: "Line 1500 carries the index "0777" where 1499 was due."
    const QString& breakText() const { return broken_; }

private:
    struct Numbering {
        int radix;
        qint64 first = 0; // the number line 1 carries, or would carry
        bool possible = true;
    };
    QString dueText(qint64 before) const; // the number due after `before` lines

    int lines_ = 0;
    bool started_ = false;
    qsizetype width_ = 0;  // digits of the first number, zeros in front included
    QByteArray hexPrefix_; // its "0x", if it had one
    Numbering numberings_[2] = {{10}, {16}};
    QString broken_;
};

} // namespace kvx
