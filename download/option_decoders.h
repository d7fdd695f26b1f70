#pragma once
// The option boards' dump files without windows or files: one tagged record per line. Each
// tag is handled in a pass of its own over every line, in the order the controller program
// always used, so a later record overwrites an earlier one of the same target.

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

namespace kvx {

struct SettingsModel;

// Autopatch records "RA" (autodial), "RT" (toll restriction), "RS" (answer code), "RR" (ring
// count) and "RI" (read and dropped). An index outside its range throws KvxError.
void DecodeAutopatchRecords(QIODevice& dump, SettingsModel& model);
// RTC records "T1" (remote-base memories 11 to 40), "T2" (message macros 41 to 70) and "T3"
// (DTMF memories 21 to 50). A target outside its range throws KvxError.
void DecodeRTCRecords(QIODevice& dump, SettingsModel& model);

// The number spelled by the digits of a record's index characters: blanks skipped, reading
// stops at any other character, 0 when there is no digit.
int RecordIndex(QByteArrayView chars);

} // namespace kvx
