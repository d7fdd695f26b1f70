#pragma once
// Where a data file path leads, and reading and replacing the file there without ever opening,
// blocking on, replacing or removing anything but a regular file of its own.
//
// Links are followed (a link to a regular file is written through to that file), as the system
// follows them: in a folder anyone may write to that has the sticky bit (as /tmp has), only a
// link of the caller's own or of the folder's owner is followed. The folder that holds the file
// they lead to is then kept open, and the file is looked at, read and replaced by its name in
// that folder only, never through a link again. What a name stands for is looked at without
// opening it for data (a path descriptor), and a read then opens that very file, so a device,
// pipe, socket or folder is refused whatever path leads to it, and one put in the file's place
// while a call runs is neither read from, nor waited on, nor replaced.
//
// A write never shows the new content to others before it is whole, and leaves nothing a user
// would take for data when the process dies part way: the content goes into a temporary file
// that only its owner may read, unnamed where the file system allows it, which is given a
// hidden name beside the file (".values.txt.dataret-temporary-0", one of a few such names) only
// to take the file's place. The write replaces only the file it looked at: whatever another
// program puts in the file's place meanwhile is left there, and only the write's own temporary
// file and the file it replaced are ever removed, each after its identity is checked. A hidden
// temporary file that a process left when it died is removed by the next write of the same
// file; one another process is still writing is left to it (it holds a lock on it, and a lock
// on the folder while anything of its own has a hidden name).

#include "datastore/moxvale_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

namespace moxvale {

class MOXVALE_EXPORT FileTarget {
public:
    explicit FileTarget(const QString& path);
    ~FileTarget();
    FileTarget(const FileTarget&) = delete;
    FileTarget& operator=(const FileTarget&) = delete;

    enum class State {
        Missing, // nothing there yet: replace() creates the file (if its folder exists)
        Regular, // a regular file
        Refused, // a device, pipe, socket or folder, a link the folder's rule does not let be
                 // followed, or a name of a temporary file: left as it is; why() says what
        Failed   // the path could not be followed (a loop of links, no permission)
    };
    State state() const { return state_; }

    // What went wrong last: for Refused the whole reason ("is a pipe (FIFO), not a regular
    // file; ..."), otherwise what could not be done, in the system's words where it has them.
    const QString& why() const { return why_; }

    // The whole content of the Regular file that was looked at, put into the room *content has;
    // false when it cannot be read (why() says why).
    bool read(QByteArray* content);

    // Gives the file this content at once, with the old file's permissions, owner and group (as
    // far as the caller may give them), or creates it when Missing; false when it cannot (why()
    // says why), leaving what is there as it was. A file whose owner may not write it (no
    // owner's write bit) is refused, whoever runs the program, as is one marked immutable or
    // append-only. Something else in the file's place by the time the new content is ready (or
    // anything at all, for a Missing file) is left where it is, and the write fails naming it.
    bool replace(const QByteArray& content);

    // The steps of a look, a read and a write, in order, for tests that act between two of them:
    // look at the temporary file, end the process, or put something in the file's place.
    enum class Step {
        Looked,  // the path has been followed; nothing is open for data yet
        Created, // write: the temporary file exists, empty, readable by its owner only
        Written, // it holds the whole content
        ModeSet, // it has the file's owner, group and permissions
        Synced,  // it is on the disk
        Named,   // it has a hidden name beside the file (a new file: the file's own name)
        InPlace, // the file's name leads to it; the old file, if any, has the hidden name
                 // (or what was in the file's place, which is then put back)
        Done     // nothing of the write is left but the file
    };
    // Called at each step with the temporary file's descriptor (-1 where there is none); for
    // tests only.
    using StepHook = std::function<void(Step step, int temporary)>;
    static void setStepHook(StepHook hook);
    // Whether a write may use an unnamed temporary file (the default); tests turn it off to take
    // the way of file systems that have none.
    static void setUnnamedTemporaries(bool allowed);
    // Whether a write may swap two names at once, or rename without replacing (the default);
    // tests turn it off to take the way of file systems that can do neither.
    static void setRenameFlags(bool allowed);

    // Whether a data file path means "no data file": "*.txt" (the path a control starts with)
    // and "", whenever they are set.
    static bool namesNoFile(const QString& path);

    // Whether a file name has the form of the hidden names writes give their temporary files
    // (".values.txt.dataret-temporary-0"): such a file is no data file, for a write of the file
    // it is named after may remove it.
    static bool isTemporaryName(QByteArrayView name);

    // The text as a message quotes it: in double quotes, with CR and LF shown as \r and \n so
    // that the message stays on one line.
    static QString quoted(const QString& text);

private:
    void lookUp(const QByteArray& path);
    bool linkMayBeFollowed(const struct stat& link);
    void refuse(mode_t mode);
    void refuseWith(const QString& why);
    void refuseTemporaryName(); // the file's name is one a write gives its temporary file
    void failWithErrno();
    void step(Step s, int temporary = -1) const;
    QString folderShown() const;
    QString shownName(const QByteArray& name) const;
    void folderFailed(int error, bool creating);
    void renameFailed(int error);
    QString whyMarked() const; // "" unless the file is marked immutable or append-only
    QByteArray temporaryName(int slot) const;
    bool at(const char* name, struct stat* st) const; // what a name in the folder stands for
    bool holds(const char* name, const struct stat& file) const;
    // Removes the hidden name when it still holds this file; clears *hidden either way.
    void removeOwn(QByteArray* hidden, const struct stat& own) const;
    void removeLeftovers(int folderLock) const;
    void removeIfLeft(const char* hidden) const; // when no write holds it
    // A temporary file holding the content, on the disk, with its final owner and permissions;
    // its descriptor, or -1 (why() says why; nothing is left behind). *hidden is its name when
    // it has one, *own what it is (its device and inode: every later step checks it by these).
    int writeTemporary(const QByteArray& content, QByteArray* hidden, struct stat* own);
    int createNamed(QByteArray* hidden);
    void noTemporaryName();
    void keepOwner(int fd, const struct stat& own) const;
    // Gives the temporary file the file's name. Afterwards nothing else is left under a hidden
    // name, and of the temporary file at most *hidden, where that still holds it after a failure
    // (replace() removes it).
    bool putInPlace(int temporary, const struct stat& own, QByteArray* hidden);
    bool putNew(int temporary, const struct stat& own, QByteArray* hidden);
    bool linkHidden(int temporary, QByteArray* hidden);
    // Whether the file's name still leads to the file looked at; if not, why() says what it
    // leads to instead, or *gone is set when it leads nowhere (and the file is made anew).
    bool stillThere(bool* gone);
    // The temporary file renamed over the file (made anew when the file is gone), where names
    // cannot be swapped.
    bool renameOver(int temporary, const struct stat& own, QByteArray* hidden);
    // After the swap: removes the old file, or puts back what was there instead.
    bool settle(const struct stat& own, QByteArray* hidden, int tracker);
    void describeNewcomer(const struct stat& st);
    void keepAside(QByteArray* hidden);
    // Adds to why() where what the swap took out of the file's place now is.
    void takenOutIsNow(const QByteArray& name);
    // Where in the folder a file is now: by the entry a path descriptor holds (which follows
    // the file through renames), else by listing the folder.
    enum class Found { Here, NotYet, Gone };
    Found whereIs(int tracker, const QByteArray& folder, const struct stat& file,
                  QByteArray* name) const;
    QByteArray folderPath() const; // as the system shows it, ending in "/"; "" if it cannot
    bool findInFolder(const struct stat& file, QByteArray* name) const;

    State state_ = State::Failed;
    QString why_;
    int folder_ = -1;     // the folder holding the file, -1 when it cannot be opened
    int file_ = -1;       // the Regular file looked at (a path descriptor)
    QByteArray name_;     // the file's name in the folder
    QByteArray folderAt_; // the folder's path as the links lead to it, for messages
    QByteArray shown_;    // the file's path as the links lead to it, for messages
    bool viaLink_ = false;
    struct stat looked_ {}; // a Regular file as it was looked at
};

} // namespace moxvale
