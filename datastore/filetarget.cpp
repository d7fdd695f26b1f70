#include "datastore/filetarget.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moxvale {

namespace {

// As many links as the system itself follows in one path.
constexpr int MaxLinks = 40;
// A temporary file's hidden name: "." and the file's name, this, and a random part.
constexpr char HiddenMarker[] = ".dataret-";
constexpr int RandomLength = 8;

FileTarget::StepHook& stepHook() {
    static FileTarget::StepHook hook;
    return hook;
}
bool unnamedAllowed = true;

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

QByteArray randomPart() {
    QByteArray part =
        QByteArray::number(QRandomGenerator::global()->generate64() % 2821109907456ULL,
                           36); // 36^8
    return part.rightJustified(RandomLength, '0');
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

} // namespace

void FileTarget::setStepHook(StepHook hook) {
    stepHook() = std::move(hook);
}

void FileTarget::setUnnamedTemporaries(bool allowed) {
    unnamedAllowed = allowed;
}

bool FileTarget::namesNoFile(const QString& path) {
    return path.isEmpty() || path == QLatin1String("*.txt");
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

void FileTarget::folderFailed(int error, bool creating) {
    // The file itself could be written: its folder takes no new name. (A rename refused with
    // EPERM is about the file: one marked append-only, say.)
    if (error == EACCES || error == EROFS || (creating && error == EPERM))
        why_ = QStringLiteral("the folder ") + quoted(folderShown()) +
               QStringLiteral(" cannot be written (") + systemError(error) + QLatin1Char(')');
    else
        why_ = systemError(error);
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
        } else {
            state_ = State::Regular;
            mode_ = st.st_mode & 07777;
            file_ = look;
            return;
        }
        ::close(look);
        return;
    }
}

void FileTarget::refuse(mode_t mode) {
    state_ = State::NotRegular;
    const QString kind = kindOf(mode);
    why_ = viaLink_ ? QStringLiteral("is a link to ") + kind + QStringLiteral(" (") +
                          quoted(QFile::decodeName(shown_)) +
                          QStringLiteral("), not to a regular file; it is left as it is")
                    : QStringLiteral("is ") + kind +
                          QStringLiteral(", not a regular file; it is left as it is");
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

QByteArray FileTarget::hiddenPrefix() const {
    // As much of the file's name as leaves room for the rest in a name the system takes.
    constexpr qsizetype Room = NAME_MAX - 1 - qsizetype(sizeof HiddenMarker - 1) - RandomLength;
    return '.' + name_.left(Room) + HiddenMarker;
}

void FileTarget::removeLeftovers() const {
    const int listing = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    const QByteArray prefix = hiddenPrefix();
    // Listed into a buffer on the stack: no block is taken from the heap and given back at every
    // write (see DataStore::fileBytes_).
    alignas(dirent64) char buffer[4096];
    for (ssize_t n; (n = ::getdents64(listing, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const QByteArrayView name(entry->d_name);
            if (name.size() != prefix.size() + RandomLength || !name.startsWith(prefix)) continue;
            const QByteArrayView random = name.sliced(prefix.size());
            if (!std::all_of(random.begin(), random.end(), [](char c) {
                    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
                }))
                continue;
            if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
            removeIfLeft(entry->d_name);
        }
    ::close(listing);
}

void FileTarget::removeIfLeft(const char* hidden) const {
    // Only a regular file is opened, and only to learn whether a write still holds it.
    const int look = ::openat(folder_, hidden, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (look < 0) return;
    struct stat seen, now;
    const int fd = ::fstat(look, &seen) == 0 && S_ISREG(seen.st_mode) ? reopen(look, O_WRONLY) : -1;
    ::close(look);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder_, hidden, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(seen, now))
        ::unlinkat(folder_, hidden, 0);
    ::close(fd);
}

int FileTarget::createNamed(QByteArray* hidden) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *hidden = hiddenPrefix() + randomPart();
        const int fd = ::openat(folder_, hidden->constData(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            folderFailed(errno, true);
            hidden->clear();
            return -1;
        }
        // Locked at once, so that another write does not take it for one a process left when it
        // died; if one did before the lock, it removes the name, and another is made.
        struct stat st;
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (locked && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    why_ = systemError(EEXIST);
    hidden->clear();
    return -1;
}

int FileTarget::writeTemporary(const QByteArray& content, QByteArray* hidden) {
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
    int error = writeAll(fd, content);
    if (!error) step(Step::Written, fd);
    // The old file's permissions; a new one has the usual (0666 less the umask).
    const mode_t mode = state_ == State::Regular ? mode_ : 0666 & ~currentUmask();
    if (!error && ::fchmod(fd, mode) != 0) error = errno;
    if (!error) step(Step::ModeSet, fd);
    // On the disk before it takes the old file's place.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (!error) {
        step(Step::Synced, fd);
        return fd;
    }
    why_ = systemError(error);
    if (!hidden->isEmpty()) ::unlinkat(folder_, hidden->constData(), 0);
    hidden->clear();
    ::close(fd);
    return -1;
}

bool FileTarget::linkHidden(int temporary, QByteArray* hidden) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *hidden = hiddenPrefix() + randomPart();
        if (::linkat(AT_FDCWD, ProcPath(temporary).text, folder_, hidden->constData(),
                     AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    folderFailed(errno, false);
    hidden->clear();
    return false;
}

bool FileTarget::swapIn(int temporary, QByteArray* hidden, bool* again) {
    const char* const from = hidden->constData();
    const char* const to = name_.constData();
    *again = false;
    // Swapped in, so that what had the name is looked at once it is out of the way: anything
    // but a regular file goes straight back, and nothing is put where something appeared.
    if (::renameat2(folder_, from, folder_, to, RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) {
            *again = true; // the file went meanwhile
            return false;
        }
        // A file system that cannot swap: a plain rename, right after the look.
        if ((errno == EINVAL || errno == ENOSYS) && ::renameat(folder_, from, folder_, to) == 0) {
            hidden->clear();
            step(Step::InPlace, temporary);
            return true;
        }
        folderFailed(errno, false);
        return false;
    }
    step(Step::InPlace, temporary);
    struct stat st;
    const bool looked = ::fstatat(folder_, from, &st, AT_SYMLINK_NOFOLLOW) == 0;
    // The old file, or nothing when another write has removed it already.
    if (looked ? S_ISREG(st.st_mode) : errno == ENOENT) {
        if (looked) ::unlinkat(folder_, from, 0);
        hidden->clear();
        return true;
    }
    if (looked)
        refuse(st.st_mode);
    else
        why_ = systemError(errno);
    // Only once it is back in its place is the hidden name ours to remove.
    if (::renameat2(folder_, from, folder_, to, RENAME_EXCHANGE) != 0) hidden->clear();
    return false;
}

bool FileTarget::putInPlace(int temporary, QByteArray* hidden) {
    const auto dropHidden = [&] {
        if (!hidden->isEmpty()) ::unlinkat(folder_, hidden->constData(), 0);
        hidden->clear();
    };
    if (!hidden->isEmpty()) step(Step::Named, temporary);
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st;
        if (::fstatat(folder_, name_.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(st.st_mode)) {
                refuse(st.st_mode);
                dropHidden();
                return false;
            }
            if (hidden->isEmpty()) {
                if (!linkHidden(temporary, hidden)) return false;
                step(Step::Named, temporary);
            }
            bool again = false;
            if (swapIn(temporary, hidden, &again)) return true;
            if (!again) {
                dropHidden();
                return false;
            }
            continue;
        }
        if (errno != ENOENT) {
            why_ = systemError(errno);
            dropHidden();
            return false;
        }
        // A new file takes the name at once, unless something has taken it meanwhile.
        int done;
        if (hidden->isEmpty()) {
            done = ::linkat(AT_FDCWD, ProcPath(temporary).text, folder_, name_.constData(),
                            AT_SYMLINK_FOLLOW);
            if (done == 0) step(Step::Named, temporary);
        } else {
            done = ::renameat2(folder_, hidden->constData(), folder_, name_.constData(),
                               RENAME_NOREPLACE);
            // A file system that cannot refuse to replace: a plain rename, right after the look.
            if (done != 0 && (errno == EINVAL || errno == ENOSYS))
                done = ::renameat(folder_, hidden->constData(), folder_, name_.constData());
            if (done == 0) hidden->clear();
        }
        if (done == 0) {
            step(Step::InPlace, temporary);
            return true;
        }
        if (errno != EEXIST) {
            folderFailed(errno, false);
            dropHidden();
            return false;
        }
    }
    why_ = systemError(EBUSY); // it kept changing
    dropHidden();
    return false;
}

bool FileTarget::replace(const QByteArray& content) {
    if (state_ != State::Missing && state_ != State::Regular) return false;
    if (folder_ < 0) return false;
    if (state_ == State::Regular) {
        // Read-only is what the permissions say, for everyone: the system lets an administrator
        // write any file, and the file's folder would let it be replaced.
        if (!(mode_ & S_IWUSR)) {
            why_ = QStringLiteral("it is read-only (permissions %1)")
                       .arg(mode_, 4, 8, QLatin1Char('0'));
            return false;
        }
        // Nor is another user's file, or one marked immutable (one marked append-only cannot be
        // swapped out of its place).
        if (::faccessat(file_, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) != 0 &&
            (errno != EINVAL || ::faccessat(folder_, name_.constData(), W_OK, AT_EACCESS) != 0)) {
            why_ = systemError(errno);
            return false;
        }
    }
    removeLeftovers();
    QByteArray hidden;
    const int temporary = writeTemporary(content, &hidden);
    if (temporary < 0) return false;
    if (!putInPlace(temporary, &hidden)) {
        ::close(temporary);
        return false;
    }
    // It is the file now; the lock on it ends when the target closes it.
    if (file_ >= 0) ::close(file_);
    file_ = temporary;
    state_ = State::Regular;
    mode_ = 0;
    struct stat st;
    if (::fstat(file_, &st) == 0) mode_ = st.st_mode & 07777;
    step(Step::Done);
    return true;
}

} // namespace moxvale
