#include "datastore/filetarget.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moxvale {

namespace {

// As many links as the system itself follows in one path.
constexpr int MaxLinks = 40;
// A temporary file's hidden name: "." and the file's name, this, and the number of one of a few
// places, so that a write finds what a process left without listing the folder.
constexpr char TemporaryMarker[] = ".dataret-temporary-";
constexpr int TemporarySlots = 8;
// What a swap took out of the file's place is put back; when other programs keep moving things,
// this many swaps are tried before it is kept aside under a name of its own.
constexpr int MaxPutBacks = 64;
// And this many lookups of where this write's own file is.
constexpr int MaxLookups = 4096;
// A name beside the file for what a write could not put back: the file's name, this, a number.
constexpr char KeptMarker[] = ".dataret-kept-";
constexpr int MaxKept = 100;

FileTarget::StepHook& stepHook() {
    static FileTarget::StepHook hook;
    return hook;
}
bool unnamedAllowed = true;
bool renameFlagsAllowed = true;

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("a pipe (FIFO)");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket");
    if (S_ISCHR(mode)) return QStringLiteral("a character device");
    if (S_ISBLK(mode)) return QStringLiteral("a block device");
    if (S_ISLNK(mode)) return QStringLiteral("a link");
    return QStringLiteral("something other than a file");
}

QString systemError(int error) {
    return qt_error_string(error);
}

// A user as messages name one: by name where the system knows it.
QString userShown(uid_t uid) {
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("uid ") + QString::number(uid);
}

// The name under which the system opens again the file a descriptor stands for.
struct ProcPath {
    explicit ProcPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
    char text[32];
};

// Without /proc a file can be opened only by its name again, and an unnamed file not named.
bool procHere() {
    static const bool here = ::access("/proc/self/fd", X_OK) == 0;
    return here;
}

// Opens, for data, exactly the file a path descriptor stands for, whatever has its name now.
int reopen(int pathFd, int flags) {
    return ::open(ProcPath(pathFd).text, flags | O_CLOEXEC | O_NOCTTY);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

mode_t currentUmask() {
    // Read where the system shows it: setting it to learn it would change it for other threads.
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char status[4096];
        const ssize_t n = ::read(fd, status, sizeof status - 1);
        ::close(fd);
        if (n > 0) {
            status[n] = '\0';
            if (const char* at = std::strstr(status, "\nUmask:"))
                return mode_t(std::strtoul(at + 7, nullptr, 8));
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

int writeAll(int fd, const QByteArray& content) {
    for (qsizetype done = 0; done < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n >= 0)
            done += n;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

// A lock on the folder, taken by a write for as long as anything of its own has a hidden name
// (shared) and by the removal of what a dead process left (exclusive, and only when no write
// holds it). Never waited for: a write that cannot have it goes on without, and leftovers
// then stay for a later write to remove.
class FolderLock {
public:
    explicit FolderLock(int folder)
        : fd_(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    int fd() const { return fd_; }
    void shared() {
        if (fd_ >= 0) ::flock(fd_, LOCK_SH | LOCK_NB);
    }

private:
    int fd_;
};

} // namespace

void FileTarget::setStepHook(StepHook hook) {
    stepHook() = std::move(hook);
}

void FileTarget::setUnnamedTemporaries(bool allowed) {
    unnamedAllowed = allowed;
}

void FileTarget::setRenameFlags(bool allowed) {
    renameFlagsAllowed = allowed;
}

bool FileTarget::namesNoFile(const QString& path) {
    return path.isEmpty() || path == QLatin1String("*.txt");
}

bool FileTarget::isTemporaryName(QByteArrayView name) {
    constexpr QByteArrayView Marker(TemporaryMarker);
    // "." and at least one character of the file's name before the marker, a place after it.
    if (name.size() < Marker.size() + 3 || !name.startsWith('.')) return false;
    const char place = name.back();
    return place >= '0' && place < '0' + TemporarySlots && name.chopped(1).endsWith(Marker);
}

QString FileTarget::quoted(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

FileTarget::FileTarget(const QString& path) {
    lookUp(QFile::encodeName(path));
    step(Step::Looked);
}

FileTarget::~FileTarget() {
    if (file_ >= 0) ::close(file_);
    if (folder_ >= 0) ::close(folder_);
}

void FileTarget::step(Step s, int temporary) const {
    if (const StepHook& hook = stepHook()) hook(s, temporary);
}

void FileTarget::failWithErrno() {
    state_ = State::Failed;
    why_ = systemError(errno);
}

QString FileTarget::folderShown() const {
    const QString folder = QFile::decodeName(folderAt_);
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

QString FileTarget::shownName(const QByteArray& name) const {
    return quoted(QDir(folderShown()).filePath(QFile::decodeName(name)));
}

void FileTarget::folderFailed(int error, bool creating) {
    // The file itself could be written: its folder takes no new name. (A rename refused with
    // EPERM is about the file: one marked append-only, say.)
    if (error == EACCES || error == EROFS || (creating && error == EPERM))
        why_ = QStringLiteral("the folder ") + quoted(folderShown()) +
               QStringLiteral(" cannot be written (") + systemError(error) + QLatin1Char(')');
    else
        why_ = systemError(error);
}

void FileTarget::renameFailed(int error) {
    struct stat folder;
    if (error == EPERM && state_ == State::Regular && ::fstat(folder_, &folder) == 0 &&
        (folder.st_mode & S_ISVTX) && looked_.st_uid != ::geteuid() &&
        folder.st_uid != ::geteuid()) {
        // Only a file's owner (or the folder's) may move or remove a file in such a folder.
        why_ = QStringLiteral("it belongs to another user (") + userShown(looked_.st_uid) +
               QStringLiteral("), and the folder ") + quoted(folderShown()) +
               QStringLiteral(" lets only a file's owner replace it (sticky bit)");
        return;
    }
    if (const QString marked = whyMarked(); error == EPERM && !marked.isEmpty()) {
        why_ = marked;
        return;
    }
    folderFailed(error, false);
}

QString FileTarget::whyMarked() const {
    if (file_ < 0) return {};
    constexpr quint64 Marks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    struct statx sx;
    quint64 marks = 0;
    if (::statx(file_, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, 0, &sx) == 0 &&
        (sx.stx_attributes_mask & Marks) == Marks) {
        marks = sx.stx_attributes & Marks;
    } else {
        // A file system that does not tell them this way: asked of the file itself (only a
        // regular file gets here, and opening one for reading does nothing to it).
        const int fd = reopen(file_, O_RDONLY | O_NONBLOCK);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            if (flags & FS_IMMUTABLE_FL) marks |= STATX_ATTR_IMMUTABLE;
            if (flags & FS_APPEND_FL) marks |= STATX_ATTR_APPEND;
        }
        if (fd >= 0) ::close(fd);
    }
    if (marks & STATX_ATTR_IMMUTABLE)
        return QStringLiteral("it is marked immutable, so no one may change it");
    if (marks & STATX_ATTR_APPEND)
        return QStringLiteral("it is marked append-only, so it may only be added to, never "
                              "replaced");
    return {};
}

bool FileTarget::linkMayBeFollowed(const struct stat& link) {
    // The system's own rule for links: in a folder anyone may write to, with the sticky bit,
    // anyone may plant a link, so only one of the caller's own or of the folder's owner leads
    // anywhere.
    struct stat folder;
    if (::fstat(folder_, &folder) != 0 || !(folder.st_mode & S_ISVTX) ||
        !(folder.st_mode & S_IWOTH) || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid)
        return true;
    const QString which = viaLink_ ? QStringLiteral("leads through a link (") +
                                         quoted(QFile::decodeName(shown_)) + QStringLiteral(")")
                                   : QStringLiteral("is a link");
    refuseWith(which + QStringLiteral(" of another user (") + userShown(link.st_uid) +
               QStringLiteral(") in the folder ") + quoted(folderShown()) +
               QStringLiteral(", which anyone may write to (sticky bit): the folder's rule lets "
                              "no such link be followed, and it is left as it is"));
    return false;
}

void FileTarget::lookUp(const QByteArray& given) {
    QByteArray path = given;
    bool folderOnly = false; // a path ending in "/" names a folder or nothing
    for (int links = 0;; ++links) {
        while (path.size() > 1 && path.endsWith('/')) {
            path.chop(1);
            folderOnly = true;
        }
        const qsizetype slash = path.lastIndexOf('/');
        folderAt_ = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
        name_ = slash < 0 ? path : path.mid(slash + 1);
        if (name_.isEmpty()) name_ = "."; // the path "/"
        shown_ = path;
        if (folder_ >= 0) ::close(folder_);
        folder_ = ::open(folderAt_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0) {
            // Nothing to create the file in; replace() reports it.
            state_ = State::Missing;
            why_ = QStringLiteral("the folder ") + quoted(folderShown()) +
                   QStringLiteral(" cannot be opened (") + systemError(errno) + QLatin1Char(')');
            return;
        }
        // Looked at without being opened for data: a pipe is not waited on, a device not woken.
        const int look = ::openat(folder_, name_.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (look < 0) {
            if (errno == ENOENT && !folderOnly) {
                state_ = State::Missing;
                why_.clear();
                if (isTemporaryName(name_)) refuseTemporaryName();
            } else {
                failWithErrno();
            }
            return;
        }
        struct stat st;
        if (::fstat(look, &st) != 0) {
            failWithErrno();
            ::close(look);
            return;
        }
        if (S_ISLNK(st.st_mode)) {
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            ssize_t n = -1;
            if (!linkMayBeFollowed(st)) {
                ::close(look);
                return;
            }
            if (links == MaxLinks)
                errno = ELOOP;
            else
                n = ::readlinkat(look, "", target.data(), size_t(target.size()));
            ::close(look);
            if (n < 0 || n >= target.size()) {
                if (n >= 0) errno = ENAMETOOLONG;
                failWithErrno();
                return;
            }
            target.truncate(n);
            path = target.startsWith('/') || slash < 0 ? target : folderAt_ + '/' + target;
            viaLink_ = true;
            continue;
        }
        if (folderOnly && !S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            failWithErrno();
        } else if (!S_ISREG(st.st_mode)) {
            refuse(st.st_mode);
        } else if (isTemporaryName(name_)) {
            refuseTemporaryName();
        } else {
            state_ = State::Regular;
            looked_ = st;
            file_ = look;
            return;
        }
        ::close(look);
        return;
    }
}

void FileTarget::refuseWith(const QString& why) {
    state_ = State::Refused;
    why_ = why;
}

void FileTarget::refuseTemporaryName() {
    // What a write of the file it is named after may remove.
    const QByteArray of =
        name_.mid(1, name_.size() - 1 - qsizetype(sizeof TemporaryMarker - 1) - 1);
    refuseWith((viaLink_ ? QStringLiteral("leads to ") + quoted(QFile::decodeName(shown_)) +
                               QStringLiteral(", which ")
                         : QString()) +
               QStringLiteral("has the name of a temporary file of the data file ") +
               quoted(QFile::decodeName(of)) +
               QStringLiteral(" beside it, which a write of that file may remove; it is not used "
                              "as a data file, and it is left as it is"));
}

void FileTarget::refuse(mode_t mode) {
    const QString kind = kindOf(mode);
    refuseWith(viaLink_ ? QStringLiteral("is a link to ") + kind + QStringLiteral(" (") +
                              quoted(QFile::decodeName(shown_)) +
                              QStringLiteral("), not to a regular file; it is left as it is")
                        : QStringLiteral("is ") + kind +
                              QStringLiteral(", not a regular file; it is left as it is"));
}

bool FileTarget::read(QByteArray* content) {
    if (state_ != State::Regular) return false;
    // The file that was looked at, whatever has its name by now: something put in its place
    // since is not reached.
    int fd = reopen(file_, O_RDONLY);
    if (fd < 0 && !procHere()) {
        // Without /proc only its name leads to it: opened without waiting and looked at before
        // anything is read.
        fd = ::openat(folder_, name_.constData(),
                      O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
            ::close(fd);
            refuse(st.st_mode);
            return false;
        }
    }
    if (fd < 0) {
        why_ = systemError(errno);
        return false;
    }
    // Into the room the buffer has already, with one byte more than the file's size to find the
    // end at once (a file that grew meanwhile is read to its end all the same).
    struct stat st;
    const qsizetype size = ::fstat(fd, &st) == 0 ? qsizetype(st.st_size) : 0;
    content->resize(size + 1);
    qsizetype got = 0;
    int error = 0;
    for (;;) {
        if (got == content->size()) content->resize(got + qMax<qsizetype>(got / 2, 4096));
        const ssize_t n = ::read(fd, content->data() + got, size_t(content->size() - got));
        if (n > 0)
            got += n;
        else if (n == 0)
            break;
        else if (errno != EINTR) {
            error = errno;
            break;
        }
    }
    ::close(fd);
    content->resize(got);
    if (error) {
        why_ = systemError(error);
        return false;
    }
    return true;
}

QByteArray FileTarget::temporaryName(int slot) const {
    // As much of the file's name as leaves room for the rest in a name the system takes.
    constexpr qsizetype Room = NAME_MAX - 1 - qsizetype(sizeof TemporaryMarker - 1) - 1;
    return '.' + name_.left(Room) + TemporaryMarker + char('0' + slot);
}

bool FileTarget::at(const char* name, struct stat* st) const {
    return ::fstatat(folder_, name, st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FileTarget::holds(const char* name, const struct stat& file) const {
    struct stat st;
    return at(name, &st) && sameFile(st, file);
}

void FileTarget::removeOwn(QByteArray* hidden, const struct stat& own) const {
    if (!hidden->isEmpty() && holds(hidden->constData(), own))
        ::unlinkat(folder_, hidden->constData(), 0);
    hidden->clear();
}

void FileTarget::removeLeftovers(int folderLock) const {
    // Only the few names a write may use are looked at: the folder is never listed, so a write
    // costs the same however many files share the folder.
    bool locked = false;
    for (int slot = 0; slot < TemporarySlots; ++slot) {
        const QByteArray name = temporaryName(slot);
        struct stat st;
        if (!at(name.constData(), &st) || !S_ISREG(st.st_mode)) continue;
        if (!locked && (folderLock < 0 || ::flock(folderLock, LOCK_EX | LOCK_NB) != 0)) return;
        locked = true;
        removeIfLeft(name.constData());
    }
}

void FileTarget::removeIfLeft(const char* hidden) const {
    // Only a regular file is opened, and only to learn whether a write still holds it.
    const int look = ::openat(folder_, hidden, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (look < 0) return;
    struct stat seen, now;
    const int fd = ::fstat(look, &seen) == 0 && S_ISREG(seen.st_mode)
                       ? reopen(look, O_RDONLY | O_NONBLOCK)
                       : -1;
    ::close(look);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && at(hidden, &now) && sameFile(seen, now))
        ::unlinkat(folder_, hidden, 0);
    ::close(fd);
}

int FileTarget::createNamed(QByteArray* hidden) {
    for (int slot = 0; slot < TemporarySlots; ++slot) {
        *hidden = temporaryName(slot);
        const int fd = ::openat(folder_, hidden->constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            folderFailed(errno, true);
            hidden->clear();
            return -1;
        }
        // Locked at once, so that another write does not take it for one a process left when it
        // died; if one did before the lock, it removed the name, and another place is tried.
        struct stat st;
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (locked && ::fstat(fd, &st) == 0 && st.st_nlink > 0 && holds(hidden->constData(), st))
            return fd;
        ::close(fd);
    }
    noTemporaryName();
    hidden->clear();
    return -1;
}

void FileTarget::noTemporaryName() {
    why_ = QStringLiteral("every hidden name its temporary file may take beside it (") +
           shownName(temporaryName(0)) + QStringLiteral(" to ") +
           shownName(temporaryName(TemporarySlots - 1)) +
           QStringLiteral(") is in use, by other writes of it or by what is no temporary file");
}

void FileTarget::keepOwner(int fd, const struct stat& own) const {
    // As editors that replace a file do: its owner and group where the caller may give them,
    // else at least its group (an ordinary user may give a file any group it belongs to).
    // Before the permissions, which a change of owner may clear.
    if (own.st_uid == looked_.st_uid && own.st_gid == looked_.st_gid) return;
    if (::fchown(fd, looked_.st_uid, looked_.st_gid) != 0 && own.st_gid != looked_.st_gid)
        (void)::fchown(fd, uid_t(-1), looked_.st_gid);
}

int FileTarget::writeTemporary(const QByteArray& content, QByteArray* hidden, struct stat* own) {
    hidden->clear();
    int fd = -1;
    if (unnamedAllowed && procHere()) {
        // Gone with the process if it dies before the file has a name.
        fd = ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Held until the write ends, so that no other write removes it once it has a name.
            ::flock(fd, LOCK_EX | LOCK_NB);
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            folderFailed(errno, true);
            return -1;
        }
    }
    if (fd < 0 && (fd = createNamed(hidden)) < 0) return -1;
    step(Step::Created, fd);
    int error = ::fstat(fd, own) == 0 ? 0 : errno;
    if (!error) error = writeAll(fd, content);
    if (!error) step(Step::Written, fd);
    if (!error && state_ == State::Regular) keepOwner(fd, *own);
    // The old file's permissions; a new one has the usual (0666 less the umask).
    const mode_t mode = state_ == State::Regular ? looked_.st_mode & 07777 : 0666 & ~currentUmask();
    if (!error && ::fchmod(fd, mode) != 0) error = errno;
    if (!error) step(Step::ModeSet, fd);
    // On the disk before it takes the old file's place.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (!error) {
        step(Step::Synced, fd);
        return fd;
    }
    why_ = systemError(error);
    removeOwn(hidden, *own);
    ::close(fd);
    return -1;
}

bool FileTarget::linkHidden(int temporary, QByteArray* hidden) {
    for (int slot = 0; slot < TemporarySlots; ++slot) {
        *hidden = temporaryName(slot);
        if (::linkat(AT_FDCWD, ProcPath(temporary).text, folder_, hidden->constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) {
            folderFailed(errno, false);
            hidden->clear();
            return false;
        }
    }
    noTemporaryName();
    hidden->clear();
    return false;
}

void FileTarget::describeNewcomer(const struct stat& st) {
    if (!S_ISREG(st.st_mode))
        refuse(st.st_mode);
    else
        refuseWith(QStringLiteral("was ") +
                   (state_ == State::Regular ? QStringLiteral("replaced by another file")
                                             : QStringLiteral("made by another program")) +
                   QStringLiteral(" while this call wrote it; that file is left as it is, and "
                                  "this change was not made"));
}

bool FileTarget::putNew(int temporary, const struct stat& own, QByteArray* hidden) {
    // Nothing is replaced: the name is taken only while nothing has it.
    int done;
    if (hidden->isEmpty()) {
        done = ::linkat(AT_FDCWD, ProcPath(temporary).text, folder_, name_.constData(),
                        AT_SYMLINK_FOLLOW);
        if (done == 0) step(Step::Named, temporary);
    } else {
        done = renameFlagsAllowed ? ::renameat2(folder_, hidden->constData(), folder_,
                                                name_.constData(), RENAME_NOREPLACE)
                                  : (errno = EINVAL, -1);
        // A file system that cannot refuse to replace: a second name, which is refused as well
        // when the name is taken, and then the hidden one goes.
        if (done != 0 && (errno == EINVAL || errno == ENOSYS)) {
            done = ::linkat(folder_, hidden->constData(), folder_, name_.constData(), 0);
            if (done == 0) removeOwn(hidden, own);
        }
        if (done == 0) hidden->clear();
    }
    if (done == 0) {
        step(Step::InPlace, temporary);
        return true;
    }
    const int error = errno;
    struct stat st;
    if (error == EEXIST && at(name_.constData(), &st))
        describeNewcomer(st);
    else
        folderFailed(error, false);
    return false;
}

bool FileTarget::stillThere(bool* gone) {
    struct stat st;
    *gone = false;
    if (!at(name_.constData(), &st)) {
        if (errno == ENOENT)
            *gone = true;
        else
            why_ = systemError(errno);
        return false;
    }
    if (sameFile(st, looked_)) return true;
    describeNewcomer(st);
    return false;
}

bool FileTarget::renameOver(int temporary, const struct stat& own, QByteArray* hidden) {
    // A file system that cannot swap two names: a plain rename, which would remove whatever has
    // the name, right after a look that finds the file looked at still there.
    bool gone = false;
    if (!stillThere(&gone)) return gone && putNew(temporary, own, hidden);
    if (::renameat(folder_, hidden->constData(), folder_, name_.constData()) != 0) {
        renameFailed(errno);
        return false;
    }
    hidden->clear();
    step(Step::InPlace, temporary);
    return true;
}

bool FileTarget::settle(const struct stat& own, QByteArray* hidden, int tracker) {
    // The hidden name holds what had the file's name. The file looked at is the old content,
    // removed. Anything else goes back by the swap undone: it takes the place of this write's
    // own file, which is then back under the hidden name and removed. That file is in the
    // file's place, or, when another program has taken it out meanwhile, where that program
    // took it (the place the program's own thing came from); while other programs go on moving
    // things, it is followed. Nothing is removed that is not this write's own; what cannot be
    // put back is kept aside under a name of its own.
    const char* const out = hidden->constData();
    struct stat there;
    if (!at(out, &there)) {
        // Taken away, not by this write.
        const bool done = holds(name_.constData(), own);
        if (!done) why_ = systemError(EBUSY);
        hidden->clear();
        return done;
    }
    if (sameFile(there, looked_)) {
        ::unlinkat(folder_, out, 0);
        hidden->clear();
        return true;
    }
    describeNewcomer(there);
    const QByteArray folder = folderPath();
    QByteArray ours; // where this write's own file is
    for (int swaps = 0, lookups = 0; swaps < MaxPutBacks && lookups < MaxLookups; ++lookups) {
        // Looked up as close to the swap as may be; moved again before it was seen there (or
        // missed by a listing run while names swap), it is looked for again.
        const Found found = whereIs(tracker, folder, own, &ours);
        if (found == Found::Gone) break;
        if (found == Found::NotYet) continue;
        if (::renameat2(folder_, out, folder_, ours.constData(), RENAME_EXCHANGE) != 0) break;
        ++swaps;
        if (!at(out, &there)) {
            hidden->clear(); // taken away, not by this write
            return false;
        }
        if (sameFile(there, own)) {
            ::unlinkat(folder_, out, 0);
            hidden->clear();
            if (ours != name_) takenOutIsNow(ours);
            return false;
        }
    }
    // Nothing to swap with: back into the file's place when that is empty, else aside.
    if (::renameat2(folder_, out, folder_, name_.constData(), RENAME_NOREPLACE) == 0)
        hidden->clear();
    else
        keepAside(hidden);
    // This write's own file is where another program took it.
    if (whereIs(tracker, folder, own, &ours) == Found::Here)
        why_ += QStringLiteral("; what this write wrote is left as ") + shownName(ours);
    return false;
}

QByteArray FileTarget::folderPath() const {
    char path[PATH_MAX];
    const ssize_t n = ::readlink(ProcPath(folder_).text, path, sizeof path);
    if (n <= 0 || n == sizeof path) return {};
    QByteArray folder(path, n);
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

FileTarget::Found FileTarget::whereIs(int tracker, const QByteArray& folder,
                                      const struct stat& file, QByteArray* name) const {
    // The tracked entry's path as the system shows it: in the folder, outside it, or removed.
    char path[PATH_MAX];
    const ssize_t n = tracker < 0 || folder.isEmpty()
                          ? -1
                          : ::readlink(ProcPath(tracker).text, path, sizeof path);
    if (n > 0 && n < ssize_t(sizeof path)) {
        const QByteArrayView at(path, n);
        if (!at.startsWith(folder) || at.endsWith(" (deleted)")) return Found::Gone;
        *name = at.sliced(folder.size()).toByteArray();
        if (name->contains('/')) return Found::Gone;
        // Only a name seen to hold it is swapped with: nothing else is moved.
        return holds(name->constData(), file) ? Found::Here : Found::NotYet;
    }
    return findInFolder(file, name) ? Found::Here : Found::NotYet;
}

bool FileTarget::findInFolder(const struct stat& file, QByteArray* name) const {
    // The folder is listed only here, after another program has moved this write's file.
    const int listing = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return false;
    bool found = false;
    alignas(dirent64) char buffer[4096];
    for (ssize_t n; !found && (n = ::getdents64(listing, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; !found && at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (entry->d_ino == file.st_ino && holds(entry->d_name, file)) {
                *name = entry->d_name;
                found = true;
            }
        }
    ::close(listing);
    return found;
}

void FileTarget::takenOutIsNow(const QByteArray& name) {
    why_ += QStringLiteral("; the file's place was taken again meanwhile, and what this write "
                           "took out of it is now ") +
            shownName(name);
}

void FileTarget::keepAside(QByteArray* hidden) {
    QByteArray now = *hidden; // where it stays when no name of its own is free
    for (int n = 1; n <= MaxKept; ++n) {
        const QByteArray kept = name_ + KeptMarker + QByteArray::number(n);
        if (::renameat2(folder_, hidden->constData(), folder_, kept.constData(),
                        RENAME_NOREPLACE) == 0) {
            now = kept;
            break;
        }
        if (errno != EEXIST) break;
    }
    takenOutIsNow(now);
    hidden->clear();
}

bool FileTarget::putInPlace(int temporary, const struct stat& own, QByteArray* hidden) {
    if (!hidden->isEmpty()) step(Step::Named, temporary);
    if (state_ == State::Missing) return putNew(temporary, own, hidden);
    // Only the file looked at is replaced; gone meanwhile, it is made anew (nothing is lost).
    bool gone = false;
    if (!stillThere(&gone)) return gone && putNew(temporary, own, hidden);
    if (hidden->isEmpty()) {
        if (!linkHidden(temporary, hidden)) return false;
        step(Step::Named, temporary);
    }
    if (!renameFlagsAllowed) return renameOver(temporary, own, hidden);
    // The hidden name's entry, which stays with the file through every rename and swap: where
    // it is now tells where another program has taken the file.
    int tracker = ::openat(folder_, hidden->constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat tracked;
    if (tracker >= 0 && (::fstat(tracker, &tracked) != 0 || !sameFile(tracked, own))) {
        ::close(tracker);
        tracker = -1;
    }
    // Swapped in, so that what had the name is looked at once it is out of the way: the file
    // looked at is removed, anything else goes back.
    if (::renameat2(folder_, hidden->constData(), folder_, name_.constData(), RENAME_EXCHANGE) !=
        0) {
        const int error = errno; // before the close, which may set it
        if (tracker >= 0) ::close(tracker);
        if (error == EINVAL || error == ENOSYS) return renameOver(temporary, own, hidden);
        if (error == ENOENT && holds(hidden->constData(), own))
            return putNew(temporary, own, hidden); // the file went meanwhile
        if (error == ENOENT)
            why_ = systemError(EBUSY);
        else
            renameFailed(error);
        return false;
    }
    step(Step::InPlace, temporary);
    const bool done = settle(own, hidden, tracker);
    if (tracker >= 0) ::close(tracker);
    return done;
}

bool FileTarget::replace(const QByteArray& content) {
    if (state_ != State::Missing && state_ != State::Regular) return false;
    if (folder_ < 0) return false;
    if (state_ == State::Regular) {
        // Read-only is what the permissions say, for everyone: the system lets an administrator
        // write any file, and the file's folder would let it be replaced.
        const mode_t mode = looked_.st_mode & 07777;
        if (!(mode & S_IWUSR)) {
            why_ = QStringLiteral("it is read-only (permissions %1)")
                       .arg(mode, 4, 8, QLatin1Char('0'));
            return false;
        }
        // Nor is a file marked immutable or append-only, which the system would not let be
        // swapped out of its place, or another user's file.
        if (const QString marked = whyMarked(); !marked.isEmpty()) {
            why_ = marked;
            return false;
        }
        if (::faccessat(file_, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) != 0 &&
            (errno != EINVAL || ::faccessat(folder_, name_.constData(), W_OK, AT_EACCESS) != 0)) {
            why_ = systemError(errno);
            return false;
        }
    }
    FolderLock lock(folder_);
    removeLeftovers(lock.fd());
    lock.shared();
    QByteArray hidden;
    struct stat own {};
    const int temporary = writeTemporary(content, &hidden, &own);
    if (temporary < 0) return false;
    lock.shared(); // again, in case another write was removing leftovers the first time
    if (!putInPlace(temporary, own, &hidden)) {
        removeOwn(&hidden, own);
        ::close(temporary);
        return false;
    }
    // It is the file now; the lock on it ends when the target closes it.
    if (file_ >= 0) ::close(file_);
    file_ = temporary;
    state_ = State::Regular;
    ::fstat(file_, &looked_);
    step(Step::Done);
    return true;
}

} // namespace moxvale
