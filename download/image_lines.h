#pragma once
// Dump files are read line by line. An option board's dump is read the way the controller
// program always read it: CR LF or a lone CR ends a line, and a lone LF is an ordinary
// character of the line (a record carries raw bytes, 10 among them). A main memory image holds
// only numbers, so CR LF, a lone CR and a lone LF all end its lines, whichever system wrote it.
// The last line may lack its end. The file is read in chunks, so a hostile file costs no more
// than its longest line, and no line may be longer than ImageLineLimit: no dump comes near it,
// so a longer line is no dump at all (a binary file, say) and stops the decode.

#include <QByteArray>
#include <QString>
#include <optional>

class QIODevice;

namespace kvx {

// Longest line, without its end, that a dump may hold.
inline constexpr qsizetype ImageLineLimit = 64 * 1024;

// What ends a line: CR LF or CR (an option board's records), or any of CR LF, CR and LF (a
// main memory image).
enum class LineEnds { CrOrCrLf, Any };

class ImageLines {
public:
    explicit ImageLines(QIODevice& source, LineEnds ends = LineEnds::CrOrCrLf)
        : source_(source), lfEnds_(ends == LineEnds::Any) {}

    // The next line without its end, or nullopt when the file has no more lines. A line
    // longer than ImageLineLimit is the run-time error "Bad record length".
    std::optional<QByteArray> next();
    // The next line; reading past the last line is the run-time error "Input past end of file".
    QByteArray take();
    // Number of lines handed out so far.
    int count() const { return count_; }

private:
    bool fill();                             // false at end of file
    qsizetype lineEnd(qsizetype from) const; // the first CR (or LF) at or after `from`, or -1
    QIODevice& source_;
    bool lfEnds_;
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

// Why the lines read from `image` are no main memory image the decoder can take, or "" when
// they are one. Every line is looked at, to the end of the file: each of the image's lines must
// hold a byte of memory (a decimal number from 0 to 255, blanks around it allowed), with its
// index and a comma in front or without, in the order ImageLineOrder checks; there must be
// EramLineCount of them, and nothing may follow but lines holding nothing. The text names the
// first line that is wrong, or says how many lines there are and how many are due.
QString MainImageFault(QIODevice& image);

} // namespace kvx
