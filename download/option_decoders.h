#pragma once
// The option boards' dump files without windows or files: one tagged record per line. Each
// record is described once (its tag, its number, the settings it feeds and the form of its
// value), with its decoder and its encoder side by side. Decoding handles each tag in a pass of
// its own over every line, in the order the controller program always used, so a later record
// overwrites an earlier one of the same target.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class QIODevice;

namespace kvx {

struct ControllerSettings;
struct SettingsModel;

// Autopatch records "RA" (autodial), "RT" (toll restriction), "RS" (answer code), "RR" (ring
// count) and "RI" (read and dropped). An index outside its range throws KvxError.
void DecodeAutopatchRecords(QIODevice& dump, SettingsModel& model);
// RTC records "T1" (remote-base memories 11 to 40), "T2" (message macros 41 to 70) and "T3"
// (DTMF memories 21 to 50). A target outside its range throws KvxError.
void DecodeRTCRecords(QIODevice& dump, SettingsModel& model);

// The records a board holding `settings` sends, each ended by CR LF, without the end marker.
// An entry that holds nothing is not sent. Needs the lookup tables (InitProgram).
//   "RA" + iii + number, "RT" + iii + number, "RS" + answer code, "RR" + ring count;
QList<QByteArray> EncodeAutopatchRecords(const ControllerSettings& settings);
//   "T1" + nn + frequency (7) + CTCSS (2) + mode + radio mode, a field the memory does not hold
//   ("NONE") blank; "T2" + nn + one byte per word, 255 for a word without a code; "T3" + nn +
//   the keys + two bytes 255.
QList<QByteArray> EncodeRTCRecords(const ControllerSettings& settings);

// The number spelled by the digits of a record's index characters: blanks skipped, reading
// stops at any other character, 0 when there is no digit.
int RecordIndex(QByteArrayView chars);

} // namespace kvx
