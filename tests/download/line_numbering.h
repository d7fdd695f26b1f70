#pragma once
// The ways a main image may number its lines, and the lines lost, added or repeated on the way,
// as rows for the tests of the import and of the serial dump: every numbering is taken, and
// every fault in any of them is refused at the line where it happened.

#include "download/eram_layout.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kvx::test {

// Line n carries first + n - 1, in the radix, with zeros in front up to `width` digits.
struct LineNumbering {
    int first;
    int radix;
    int width;
};

inline const struct {
    const char* name;
    LineNumbering numbering;
} Numberings[] = {
    {"from 0", {0, 10, 0}},
    {"from 1", {1, 10, 4}},
    {"from 100", {100, 10, 0}},
    {"hexadecimal", {0, 16, 4}},
};

enum class LineFault { None, Dropped, Added, Repeated };

inline const struct {
    const char* name;
    LineFault fault;
} LineFaults[] = {
    {"whole", LineFault::None},
    {"a line dropped", LineFault::Dropped},
    {"a line added", LineFault::Added},
    {"a line repeated", LineFault::Repeated},
};

// The number line `line` (from 1) carries.
inline QByteArray LineNumber(const LineNumbering& n, int line) {
    return QByteArray::number(n.first + line - 1, n.radix).toUpper().rightJustified(n.width, '0');
}

// The values as lines "number,value", without line ends.
inline QList<QByteArray> NumberedLines(const QList<QByteArray>& values, const LineNumbering& n) {
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < values.size(); ++i)
        lines << LineNumber(n, int(i) + 1) + ',' + values[i];
    return lines;
}

struct FaultyLines {
    QList<QByteArray> lines;
    int brokenLine = 0; // the first line that does not fit; 0 when every line does
    QString found;      // where the order breaks, as the box says it
};

// The lines with the fault at line `at` (from 1), and where the order check finds it.
inline FaultyLines WithLineFault(QList<QByteArray> lines, const LineNumbering& n, LineFault fault,
                                 int at) {
    const auto due = [&](int line) {
        return QString::fromLatin1(LineNumber(n, line)) +
               (n.radix == 16 ? QStringLiteral(" (hexadecimal)") : QString());
    };
    const auto broken = [&](int line, const QByteArray& carried) {
        return FaultyLines{
            lines, line,
            QStringLiteral("Line %1 carries the index \"%2\" where %3 was due.")
                .arg(QString::number(line), QString::fromLatin1(carried), due(line))};
    };
    switch (fault) {
    case LineFault::None:
        return {lines, 0, QString()};
    case LineFault::Dropped:
        lines.removeAt(at - 1);
        return broken(at, LineNumber(n, at + 1));
    case LineFault::Added:
        lines.insert(at - 1, "0777,XYZ");
        return broken(at, "0777");
    case LineFault::Repeated:
        lines.insert(at, lines[at - 1]);
        return broken(at + 1, LineNumber(n, at));
    }
    return {};
}

// What the image check says of an image that is not whole, as its boxes show it.
inline QString PastTheLastLine() {
    return QStringLiteral("Line %1 is past the last line of a memory image: an image has %2 lines.")
        .arg(EramLineCount + 1)
        .arg(EramLineCount);
}
inline QString TooFewLines(int found) {
    return QStringLiteral("It holds %1 %2 where a memory image has %3.")
        .arg(found)
        .arg(found == 1 ? QStringLiteral("line") : QStringLiteral("lines"))
        .arg(EramLineCount);
}
inline QString NoByteOfMemory(int line, const QString& text) {
    return QStringLiteral("Line %1 holds \"%2\", which is no byte of memory (a number from 0 to "
                          "255, with its index and a comma in front or without).")
        .arg(line)
        .arg(text);
}

} // namespace kvx::test
