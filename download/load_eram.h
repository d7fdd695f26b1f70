#pragma once
// The decoders of the download: the main memory image and the two option-board dumps into
// a settings model, each behind the progress window. Each returns 0 when the whole file was
// decoded, 8 after a failure; the settings stored before a failure stay in the model.

#include <QString>

namespace kvx {

struct SettingsModel;

// What kept a main memory image from being decoded, where `fault` says why in plain words.
enum class EramFault {
    None,     // decoded, or a run-time failure the system error box has told
    NoImage,  // the file is no whole memory image: larger than any dump, or ReadMainImage's fault
    BadField, // a field of the whole image cannot be decoded
};

// Decodes a main memory image (download.mem or a Linux-made *.mem) into `model`. The file is
// read and checked whole first (ReadMainImage) and only a whole image is decoded, each line taken
// as the byte it holds. Creates, or empties, "download.era" in the program folder. Returns 0 when
// the whole image was decoded, and 8 when it was not: either `fault` says why in plain words
// (what is wrong with the file, or which field of it cannot be decoded and why; `kind`, when
// given, tells the two apart) and no box was shown, or the system error box was shown for a
// run-time failure (the file or download.era could not be opened) and `fault` is empty. What was
// decoded before a failure stays in `model`.
int LoadEram(const QString& path, SettingsModel& model, QString& fault, EramFault* kind = nullptr);
// The option boards' dumps are decoded into M, and report their own failures in the system
// error box.
// Decodes an autopatch dump: autodial and toll-restriction entries, answer code, ring count.
int LoadAPEram(const QString& path);
// Decodes an RTC dump: remote-base memories 11-40, message macros 41-70, DTMF memories 21-50.
int LoadRTCEram(const QString& path);

} // namespace kvx
