#pragma once
// The decoders of the download: the main memory image and the two option-board dumps into
// the settings model M, each behind the progress window and reporting its own failure in the
// system error box. Each returns 0 when the whole file was decoded, 8 after a failure; the
// settings stored before a failure stay in the model.

#include <QString>

namespace kvx {

// Decodes a main memory image (download.mem or a Linux-made *.mem). Creates, or empties,
// "download.era" in the program folder.
int LoadEram(const QString& path);
// Decodes an autopatch dump: autodial and toll-restriction entries, answer code, ring count.
int LoadAPEram(const QString& path);
// Decodes an RTC dump: remote-base memories 11-40, message macros 41-70, DTMF memories 21-50.
int LoadRTCEram(const QString& path);

} // namespace kvx
