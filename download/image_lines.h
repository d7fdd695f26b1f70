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
    // Reads on to the end of the file, lines of any length (nothing is kept): the number of the
    // first line that holds anything but blanks (spaces and tabs), or nullopt when none does.
    std::optional<int> nextLineWithText();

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

// The text without the blanks (spaces and tabs) around it. The index and the value of an image
// line are read alike: blanks around either are no part of it.
QByteArrayView WithoutBlanks(QByteArrayView text);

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

// A main memory image read line by line into the bytes it holds, or why it is none.
struct MainImage {
    QByteArray bytes; // EramLineCount bytes, line 1 first; empty when there is a fault
    QString fault;    // "" when the image is whole
};

// Reads the lines of `image` and checks every one, to the end of the file: each of the image's
// lines must hold a byte of memory (a decimal number from 0 to 255, zeros in front and blanks
// around it allowed), with its index and a comma in front or without (the index read as the
// value is, blanks around it allowed), in the order ImageLineOrder checks; there must be
// EramLineCount of them, and nothing may follow but lines holding only blanks, however long. A
// UTF-8 byte order mark at the start of the file is passed over. Each line is taken as its byte
// alone, so every spelling the check accepts gives the same bytes. The fault names the first
// line that is wrong, or says how many lines there are and how many are due.
MainImage ReadMainImage(QIODevice& image);

// The bytes as the image's lines in their plainest form: each byte's decimal number, no index,
// each line ended by CR LF. What the decoder reads of an image ReadMainImage has taken.
QByteArray PlainImageText(const QByteArray& bytes);

} // namespace kvx
