#pragma once
// What the simulated controller holds in its memories, made from a configuration: the main
// memory image (one byte per line, "address,value", in the controller's field order, made by
// the download's own image encoder) and the records of the RTC and autopatch option boards.

#include "download/eram_layout.h"
#include "model/settings_model.h"
#include "tools/kd900sim/simulator.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kd900sim {

inline constexpr int MainImageLines = kvx::EramLineCount;

// The main memory image, lines without line ends. Values that do not fit their field are cut
// to it (a byte holds 0 to 255).
QList<QByteArray> EncodeMainImage(const kvx::ControllerSettings& settings);

// RTC board records, each ended by CR LF: "T1" + nn + frequency (7) + CTCSS (2) + mode +
// radio mode for remote-base memories 11 to 40 (nn = memory - 10), a field the memory does
// not hold ("NONE") blank; "T2" + nn + one byte per word code for message macros 41 to 70
// (nn = macro - 40); "T3" + nn + the keys + two bytes 255 for DTMF memories 21 to 50
// (nn = memory - 20). Unset entries are not sent.
QList<QByteArray> EncodeRtcRecords(const kvx::ControllerSettings& settings);

// Autopatch board records, each ended by CR LF: "RA" + iii + number for every auto-dial slot
// in use, "RT" + iii + number for every toll-restriction slot in use, "RS" + answer code,
// "RR" + ring count.
QList<QByteArray> EncodeApRecords(const kvx::ControllerSettings& settings);

// The main memory image of `settings` served by the simulator, with the lock code and
// terminator a download reads back from it as the simulator's own (the program sends its lock
// line with the codes it has decoded); those of `settings` when the image does not decode.
void ServeMainImage(Simulator& sim, const kvx::ControllerSettings& settings);

// The simulator's dumps made from `settings`: the main memory (ServeMainImage), the RTC board's
// records when HasRTC is set, and the autopatch board's records.
void ServeConfiguration(Simulator& sim, const kvx::SettingsModel& settings);

// Reads a database as KVX opening it would: through the program's own loader, so that every
// empty or invalid value takes the value the loader gives it in the program, and the factory
// access codes are those of kvx.ini in the program folder. The loader runs on a copy of the
// file in a folder of its own, so neither the file nor the program folder is written (the
// loader writes its error.log in the program folder, and the answers to its questions into
// the file); its questions are answered without a person: No to the RTC question, a file of
// another firmware taken as it is, one without a firmware version given the default firmware.
// `findings`, when given, receives the loader's error.log (access codes masked) when it found
// something, else "". False, with the reason on standard error, when the file cannot be read
// or did not load. The settings model M is left as it was.
bool LoadConfiguration(const QString& path, kvx::SettingsModel& into, QString* findings = nullptr);

// Reads every setting of a database file as it stands (no checks, no defaults), and HasRTC:
// for a controller that holds values the loader would not take. False when the file cannot be
// read.
bool ReadConfiguration(const QString& path, kvx::SettingsModel& into);

// The configuration of a controller as it leaves the factory, with both option boards: what
// the database loader gives for an empty database with the RTC option (its defaults), holding
// the factory access codes that kvx.ini in the program folder names, loaded as
// LoadConfiguration loads a file. False, with the reason on standard error, when the load
// failed.
bool FactoryConfiguration(kvx::SettingsModel& into);

} // namespace kd900sim
