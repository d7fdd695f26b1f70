#pragma once
// One fuzz input: a file, optionally followed by a NUL byte and a few fields separated by
// byte 1 that steer what the check does with the file (names, values, answers). Header only,
// so that Moxvale's harness shares it without linking anything of the program.

#include <QByteArray>
#include <QList>

namespace fuzzinput {

struct Input {
    QByteArray file;
    QList<QByteArray> fields;
};

inline Input split(const QByteArray& input) {
    const qsizetype nul = input.lastIndexOf('\0');
    if (nul < 0) return {input, {}};
    return {input.left(nul), input.mid(nul + 1).split('\x01')};
}

} // namespace fuzzinput
