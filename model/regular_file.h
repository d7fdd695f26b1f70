#pragma once
// Files the program reads and writes (kvx.ini, databases, dump files, import sources) are
// regular files. A folder, a device or a pipe at such a path is refused without ever being
// opened in a way that could block: reading a pipe waits for a writer that never comes, and a
// device such as /dev/zero never ends.
//
// The program's own files (IsProgramOwnFile) are never written through a symbolic or a hard
// link: a link standing at such a path is read like the file it names, and a write puts a new
// file in place of the link, leaving whatever it pointed at as it was. Any other file (a
// database the user chose) is written where its link points.

#include "model/seams/errors.h"

#include <QByteArray>
#include <QString>

class QFile;

namespace kvx {

// True when something other than a regular file stands at the path (symbolic links followed,
// except the link in place of one of the program's own files, which a write replaces).
// A missing path is false: it is no regular file yet, but nothing refuses it either.
bool IsNonRegularFile(const QString& path);

// True when anything, a dangling symbolic link included, stands at the path.
bool SomethingAt(const QString& path);

enum class FileOpen {
    Opened,
    Missing,    // nothing at the path (reading only)
    NotRegular, // a folder, a device, a pipe or a socket
    TooLarge,   // larger than the reader takes (reading only)
    Failed,     // no access, or any other failure of the system
};

// Opens an existing regular file for reading; with maxBytes >= 0 a larger file is TooLarge and
// is not read. On Failed, `why` (when given) receives the system's reason.
FileOpen OpenRegularForReading(QFile& file, const QString& path, qint64 maxBytes = -1,
                               QString* why = nullptr);

// The rule every write keeps for files made read-only: a file without its owner's write
// permission, or one in a folder without it, is left as it is, whoever runs the program (root
// too, whom the system would let write it). The reason as a sentence for a box, or "" when the
// rule lets the write through. The file is the one the write would change: a user's file where
// its symbolic links lead, one of the program's own files at its path (a link there is
// replaced, so what it leads to does not count).
QString ReadOnlyRefusal(const QString& path);

// Everything that would stop a write at `path`, looked at without writing: something other than
// a regular file there, the read-only rule, a folder that does not exist, or a file or folder
// the program may not write (the system's reason). A sentence for a box, or "" when nothing
// stands in the way.
QString WriteRefusal(const QString& path);

// Creates the file, or empties an existing regular file, for writing; a new file is readable
// and writable by its owner only (it may hold access codes), an existing one is closed to
// others with its owner's permissions kept. Never emptied or
// touched when it is not a regular file. Meant for the program's own files (error.log,
// download.era, the dumps): a symbolic link at the path, whatever it leads to, and a file with
// another name (a hard link) are replaced by a new file, leaving the other name as it was.
// A file the read-only rule keeps is Failed.
FileOpen OpenRegularForWriting(QFile& file, const QString& path);

// Replaces the file with `bytes` in one step (a temporary file beside it, on disk before it is
// renamed over the old one), so that a failure leaves the old file as it was. A new file is
// readable and writable by its owner only; one of the program's own files is closed to others,
// its owner's permissions kept; an existing database of the user's keeps its permissions. Refused
// when something other than a regular file stands at the path, and where the read-only rule keeps
// the file. False on failure, with the reason in `why` (the system's words: "No space left on
// device"). The new content is named beside the file only for the instant it takes the file's
// place (".name.kvx-XXXXXX"); a program killed then leaves that copy, and the next replacement
// of the same file removes it (never such a copy of a replacement still under way).
bool ReplaceFileContent(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// The run-time error for a path that is not a regular file, as the system error box shows it.
KvxError NotRegularFileError(const QString& path);

// Nothing when the file was opened; otherwise throws the run-time error for the result: "File
// not found" (53), the not-a-regular-file error, or "Path/File access error" (75).
void RequireOpened(FileOpen result, const QString& path);

// "a folder, a device or a pipe, not a regular file": the words every box uses for it.
QString NotRegularFileWords();

// The system's words for an error number ("No space left on device").
QString SystemReason(int errorNumber);

} // namespace kvx
