#pragma once
// Where a data file path leads, and reading and replacing the file there without ever opening,
// blocking on or replacing anything but a regular file.
//
// Links are followed (a link to a regular file is written through to that file); the folder
// that holds the file they lead to is then kept open, and the file is looked at, read and
// replaced by its name in that folder only, never through a link again. So a device, pipe,
// socket or folder is refused whatever path leads to it, and one put in the file's place while
// a call runs is neither read from, nor waited on, nor replaced.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace moxvale {

class FileTarget {
public:
    explicit FileTarget(const QString& path);
    ~FileTarget();
    FileTarget(const FileTarget&) = delete;
    FileTarget& operator=(const FileTarget&) = delete;

    enum class State {
        Missing,    // nothing there yet: replace() creates the file (if its folder exists)
        Regular,    // a regular file
        NotRegular, // a device, pipe, socket or folder: refused, why() says what it is
        Failed      // the path could not be followed (a loop of links, no permission)
    };
    State state() const { return state_; }

    // What went wrong last: for NotRegular the whole reason ("is a pipe (FIFO), not a regular
    // file; ..."), otherwise the system's description of the failure.
    const QString& why() const { return why_; }

    // The whole content of a Regular file; false when it cannot be read (why() says why; the
    // state becomes NotRegular when something else took the file's place).
    bool read(QByteArray* content);

    // Gives the file this content at once (a temporary file renamed into its place, with the
    // old file's permissions), or creates it when Missing; false when it cannot (why() says
    // why), leaving what is there as it was.
    bool replace(const QByteArray& content);

private:
    void lookUp(const QByteArray& path);
    void refuse(mode_t mode);
    void failWithErrno();
    // A new file beside the old one holding the content, on the disk; 0, or the system's
    // error number (then nothing is left behind).
    int writeTemporary(const QByteArray& content, QByteArray* name);
    // Gives the temporary file the file's name. The temporary name is gone afterwards, unless
    // what a swap took out of the way could not be put back.
    bool putInPlace(const QByteArray& temporary);

    State state_ = State::Failed;
    QString why_;
    int folder_ = -1;  // the folder holding the file, -1 when it cannot be opened
    QByteArray name_;  // the file's name in it
    QByteArray shown_; // the file's path as the links lead to it, for messages
    bool viaLink_ = false;
    mode_t mode_ = 0; // permissions of a Regular file
};

} // namespace moxvale
