#pragma once
// Files the program reads and writes (kvx.ini, databases, dump files, import sources) are
// regular files. A folder, a device or a pipe at such a path is refused without ever being
// opened in a way that could block: reading a pipe waits for a writer that never comes, and a
// device such as /dev/zero never ends.

#include "model/seams/errors.h"

#include <QString>

class QFile;

namespace kvx {

// True when something other than a regular file stands at the path (symbolic links followed).
// A missing path is false: it is no regular file yet, but nothing refuses it either.
bool IsNonRegularFile(const QString& path);

enum class FileOpen {
    Opened,
    Missing,    // nothing at the path (reading only)
    NotRegular, // a folder, a device, a pipe or a socket
    Failed,     // no access, or any other failure of the system
};

// Opens an existing regular file for reading.
FileOpen OpenRegularForReading(QFile& file, const QString& path);

// Creates the file, or empties an existing regular file, for writing; the file is made
// readable and writable by its owner only (it may hold access codes). Never emptied or
// touched when it is not a regular file.
FileOpen OpenRegularForWriting(QFile& file, const QString& path);

// The run-time error for a path that is not a regular file, as the system error box shows it.
KvxError NotRegularFileError(const QString& path);

// Nothing when the file was opened; otherwise throws the run-time error for the result: "File
// not found" (53), the not-a-regular-file error, or "Path/File access error" (75).
void RequireOpened(FileOpen result, const QString& path);

// "a folder, a device or a pipe, not a regular file": the words every box uses for it.
QString NotRegularFileWords();

} // namespace kvx
