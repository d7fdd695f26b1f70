#pragma once
// The controller's own serial exchanges of the download: the main memory dump, the RTC and
// autopatch option-board dumps, and the firmware version query. Each opens the port when it
// is closed, shows the progress window, writes its dump file line by line (Latin-1, CR LF),
// stops on its end marker, a time-out counted in serial-timer ticks or the progress window's
// Cancel (M.CancelDownload), closes the port and returns 0 (complete) or 8.

#include <QString>

namespace kvx {

// Paths of the dump files, set by the download and import before a dump runs.
extern QString Memfile;
extern QString RTCMemfile;
extern QString APMemfile;

// "1SendEram": the main memory image into Memfile, one line per read, "OK" after each read.
int KD900Download();
// "1SendRTCEram": the RTC board's records into RTCMemfile, "r" after each; ends with the lock
// command.
int RTCDownload();
// "1SendAPEram": the autopatch board's records into APMemfile, "o" after each; ends with the
// lock command.
int APDownload();
// "1GetVersion": M.FirmwareVersion from the reply (text before "+", line ends removed); ends
// with the lock command. No box on its time-out.
int VersionDownload();

} // namespace kvx
