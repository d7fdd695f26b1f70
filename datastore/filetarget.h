#pragma once
// Where a data file path leads, and reading and replacing the file there without ever opening,
// blocking on or replacing anything but a regular file.
//
// Links are followed (a link to a regular file is written through to that file); the folder
// that holds the file they lead to is then kept open, and the file is looked at, read and
// replaced by its name in that folder only, never through a link again. What a name stands for
// is looked at without opening it for data (a path descriptor), and a read then opens that very
// file, so a device, pipe, socket or folder is refused whatever path leads to it, and one put
// in the file's place while a call runs is neither read from, nor waited on, nor replaced.
//
// A write never shows the new content to others before it is whole, and leaves nothing a user
// would take for data when the process dies part way: the content goes into a temporary file
// that only its owner may read, unnamed where the file system allows it, which is given a
// hidden name beside the file (".values.txt.dataret-k2j4h5g7") only to take the file's place.
// A hidden temporary file that a process left when it died is removed by the next write of the
// same file; one another process is still writing is left to it (it holds a lock on it).

#include "datastore/moxvale_export.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace moxvale {

class MOXVALE_EXPORT FileTarget {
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
    // file; ..."), otherwise what could not be done, in the system's words where it has them.
    const QString& why() const { return why_; }

    // The whole content of the Regular file that was looked at, put into the room *content has;
    // false when it cannot be read (why() says why).
    bool read(QByteArray* content);

    // Gives the file this content at once, with the old file's permissions, or creates it when
    // Missing; false when it cannot (why() says why), leaving what is there as it was. A file
    // whose owner may not write it (no owner's write bit) is refused, whoever runs the program.
    bool replace(const QByteArray& content);

    // The steps of a look, a read and a write, in order, for tests that act between two of them:
    // look at the temporary file, end the process, or put something in the file's place.
    enum class Step {
        Looked,  // the path has been followed; nothing is open for data yet
        Created, // write: the temporary file exists, empty, readable by its owner only
        Written, // it holds the whole content
        ModeSet, // it has the file's permissions
        Synced,  // it is on the disk
        Named,   // it has a hidden name beside the file (a new file: the file's own name)
        InPlace, // the file's name leads to it; the old file, if any, has the hidden name
        Done     // nothing of the write is left but the file
    };
    // Called at each step with the temporary file's descriptor (-1 where there is none); for
    // tests only.
    using StepHook = std::function<void(Step step, int temporary)>;
    static void setStepHook(StepHook hook);
    // Whether a write may use an unnamed temporary file (the default); tests turn it off to take
    // the way of file systems that have none.
    static void setUnnamedTemporaries(bool allowed);

    // Whether a data file path means "no data file": "*.txt" (the path a control starts with)
    // and "", whenever they are set.
    static bool namesNoFile(const QString& path);

    // The text as a message quotes it: in double quotes, with CR and LF shown as \r and \n so
    // that the message stays on one line.
    static QString quoted(const QString& text);

private:
    void lookUp(const QByteArray& path);
    void refuse(mode_t mode);
    void failWithErrno();
    void step(Step s, int temporary = -1) const;
    QString folderShown() const;
    void folderFailed(int error, bool creating);
    QByteArray hiddenPrefix() const;
    void removeLeftovers() const;
    void removeIfLeft(const char* hidden) const; // when no write holds it
    // A temporary file holding the content, on the disk, with its final permissions; its
    // descriptor, or -1 (why() says why; nothing is left behind). *hidden is its name when it
    // has one.
    int writeTemporary(const QByteArray& content, QByteArray* hidden);
    int createNamed(QByteArray* hidden);
    // Gives the temporary file the file's name. Nothing of it is left afterwards, but the old
    // file under the hidden name when what a swap took out of the way could not be put back.
    bool putInPlace(int temporary, QByteArray* hidden);
    bool linkHidden(int temporary, QByteArray* hidden);
    // Swaps the hidden temporary file with the file; *hidden is cleared once it is not ours.
    bool swapIn(int temporary, QByteArray* hidden, bool* again);

    State state_ = State::Failed;
    QString why_;
    int folder_ = -1;     // the folder holding the file, -1 when it cannot be opened
    int file_ = -1;       // the Regular file looked at (a path descriptor)
    QByteArray name_;     // the file's name in the folder
    QByteArray folderAt_; // the folder's path as the links lead to it, for messages
    QByteArray shown_;    // the file's path as the links lead to it, for messages
    bool viaLink_ = false;
    mode_t mode_ = 0; // permissions of a Regular file
};

} // namespace moxvale
