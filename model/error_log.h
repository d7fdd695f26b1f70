#pragma once
// The load report error.log: opened by the database load, headed with WriteLogHeader, one block
// per finding from WriteErrorLog, closed at the end of the load, which writes it whole in place
// of the last one. Latin-1 text with CR LF line ends. Failures to open and to write to it throw
// KvxError for the caller's trap.

#include <QString>

namespace kvx {

// Severity of a finding.
inline constexpr int LogWarning = 0;
inline constexpr int LogError = 1;

// Starts a new log for M.ErrorLogPath; the last log stays as it is until the new one is closed.
// Throws KvxError when something other than a regular file stands there or its folder is
// missing.
void OpenErrorLog();
// Writes the log whole in place of the last one, in one step (owner read/write only: findings
// can quote access codes), and ends it; true when no log is open. False when it cannot be
// written, with the system's reason in `why`: the log has ended all the same, and the last one
// is as it was.
bool CloseErrorLog(QString* why = nullptr);
bool IsErrorLogOpen();

// "RESULTS OF dat EDIT/VALIDATION", the file line ("Download from controller into file: "
// when DownloadMode, else "Load of file: ", then DatFileName) and "Initiated at: yyyymmdd
// hhnn" from the clock seam.
void WriteLogHeader();

// Appends an empty line, 42 asterisks, "WARNING ONLY" for severity 0, and the message (its
// own line breaks CR LF). Severity 1 sets ErrorFound, 0 sets WarningFound.
void WriteErrorLog(const QString& message, int severity);

} // namespace kvx
