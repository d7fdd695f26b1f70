#pragma once
// Property check of the DataRet data file on one hostile input, shared by the fuzz harness and
// the normal tests. Links only Moxvale and QtCore.

#include <QByteArray>
#include <QString>

namespace moxvale::fuzz {

// The input is a data file, optionally followed by a NUL byte and the fields of one call,
// separated by byte 1: the call ("a" add, "w" rewrite, "d" remove, "c" clear, "g" read only;
// upper case when the file does not exist yet), a name, a value, and "1" for automatic
// rewrite. Returns "" when the file was handled soundly, else what went wrong.
QString CheckDataFile(const QByteArray& input);

} // namespace moxvale::fuzz
