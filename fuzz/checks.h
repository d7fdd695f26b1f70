#pragma once
// Property checks run on one hostile input each: by the fuzz harnesses on every generated
// input, and by the normal tests on every input kept from a finding. Each returns "" when the
// input was handled soundly, else what went wrong. A crash, hang or sanitizer report is caught
// by the harness itself.

#include <QByteArray>
#include <QString>

namespace kvx::fuzz {

// The INI layer. The input is a file, optionally followed by a NUL byte and the fields of one
// change, separated by byte 1: section, key, value, another section, another key, and "r" to
// delete the key instead of writing it. Run for both kinds of file.
QString CheckIni(const QByteArray& input);

// The database load on any file. The input is a database file, optionally followed by a NUL
// byte, the box answers (see FuzzUi) and, after byte 1, the text typed into an input box. A
// database that loads must save, and load back as the same configuration.
QString CheckDatabaseLoad(const QByteArray& input);

// The main memory image decoder and the two option-board decoders on any file.
QString CheckEramImage(const QByteArray& input);
QString CheckRTCDump(const QByteArray& input);
QString CheckAPDump(const QByteArray& input);
// The line-end conversion of a Linux option-board dump on any file.
QString CheckLinuxConversion(const QByteArray& input);

} // namespace kvx::fuzz
