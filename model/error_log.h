#pragma once
// The load report error.log: opened (emptied) by the database load, headed with
// WriteLogHeader, one block per finding from WriteErrorLog, closed at the end of the load.
// Latin-1 text with CR LF line ends. Failures throw KvxError for the caller's trap.

#include <QString>

namespace kvx {

// Severity of a finding.
inline constexpr int LogWarning = 0;
inline constexpr int LogError = 1;

// Opens M.ErrorLogPath for writing, emptying it (created owner read/write only: findings
// can quote access codes). Throws KvxError when the file cannot be created.
void OpenErrorLog();
// Closes the log; nothing happens when it is not open.
void CloseErrorLog();
bool IsErrorLogOpen();

// "RESULTS OF dat EDIT/VALIDATION", the file line ("Download from controller into file: "
// when DownloadMode, else "Load of file: ", then DatFileName) and "Initiated at: yyyymmdd
// hhnn" from the clock seam.
void WriteLogHeader();

// Appends an empty line, 42 asterisks, "WARNING ONLY" for severity 0, and the message (its
// own line breaks CR LF). Severity 1 sets ErrorFound, 0 sets WarningFound. When error.log
// has vanished from the program folder meanwhile, the log is created afresh at ErrorLogPath.
void WriteErrorLog(const QString& message, int severity);

} // namespace kvx
