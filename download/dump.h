#pragma once
// The controller's own serial exchanges of the download: the main memory dump, the RTC and
// autopatch option-board dumps, and the firmware version query. Each opens the port when it
// is closed, shows the progress window, writes its dump file line by line (Latin-1, CR LF),
// stops on its end marker, a time-out counted in serial-timer ticks or the progress window's
// Cancel (M.CancelDownload), closes the port and returns 0 (complete) or 8.

#include <QString>

namespace kvx {

// "1SendEram": the main memory image into the file at `path`, one line per read, "OK" after
// each read.
int KD900Download(const QString& path);
// "1SendRTCEram": the RTC board's records into the file at `path`, "r" after each; ends with
// the lock command.
int RTCDownload(const QString& path);
// "1SendAPEram": the autopatch board's records into the file at `path`, "o" after each; ends
// with the lock command.
int APDownload(const QString& path);
// "1GetVersion": M.FirmwareVersion from the reply (text before "+", line ends removed); ends
// with the lock command. No box on its time-out.
int VersionDownload();

} // namespace kvx
