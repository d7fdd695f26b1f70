#include "datastore/filetarget.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moxvale {

namespace {

// As many links as the system itself follows in one path.
constexpr int MaxLinks = 40;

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

} // namespace

FileTarget::FileTarget(const QString& path) {
    lookUp(QFile::encodeName(path));
}

FileTarget::~FileTarget() {
    if (folder_ >= 0) ::close(folder_);
}

void FileTarget::failWithErrno() {
    state_ = State::Failed;
    why_ = systemError(errno);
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
        const QByteArray folder = slash < 0    ? QByteArray(".")
                                  : slash == 0 ? QByteArray("/")
                                               : path.left(slash);
        name_ = slash < 0 ? path : path.mid(slash + 1);
        if (name_.isEmpty()) name_ = "."; // the path "/"
        shown_ = path;
        if (folder_ >= 0) ::close(folder_);
        folder_ = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0) {
            // Nothing to create the file in; replace() reports it.
            state_ = State::Missing;
            why_ = systemError(errno);
            return;
        }
        struct stat st;
        if (::fstatat(folder_, name_.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && !folderOnly) {
                state_ = State::Missing;
                why_.clear();
            } else {
                failWithErrno();
            }
            return;
        }
        if (S_ISLNK(st.st_mode)) {
            if (links == MaxLinks) {
                errno = ELOOP;
                failWithErrno();
                return;
            }
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t n =
                ::readlinkat(folder_, name_.constData(), target.data(), size_t(target.size()));
            if (n < 0 || n >= target.size()) {
                if (n >= 0) errno = ENAMETOOLONG;
                failWithErrno();
                return;
            }
            target.truncate(n);
            path = target.startsWith('/') || slash < 0 ? target : folder + '/' + target;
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
        }
        return;
    }
}

void FileTarget::refuse(mode_t mode) {
    state_ = State::NotRegular;
    const QString kind = kindOf(mode);
    why_ = viaLink_ ? QStringLiteral("is a link to ") + kind + QStringLiteral(" (\"") +
                          QFile::decodeName(shown_) +
                          QStringLiteral("\"), not to a regular file; it is left as it is")
                    : QStringLiteral("is ") + kind +
                          QStringLiteral(", not a regular file; it is left as it is");
}

bool FileTarget::read(QByteArray* content) {
    if (state_ != State::Regular) return false;
    // Without waiting and not through a link: whatever has the file's name by now is looked at
    // before anything is read from it.
    const int fd = ::openat(folder_, name_.constData(),
                            O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why_ = systemError(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why_ = systemError(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(st.st_mode);
        return false;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why_ = f.errorString();
        return false;
    }
    *content = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        why_ = f.errorString();
        return false;
    }
    return true;
}

int FileTarget::writeTemporary(const QByteArray& content, QByteArray* name) {
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        *name = name_ + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::openat(folder_, name->constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return errno;
    int error = 0;
    for (qsizetype done = 0; !error && done < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n >= 0)
            done += n;
        else if (errno != EINTR)
            error = errno;
    }
    // The old file's permissions; a new one has the usual (0666 less the umask).
    if (!error && state_ == State::Regular && ::fchmod(fd, mode_) != 0) error = errno;
    // On the disk before it takes the old file's place.
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (error) ::unlinkat(folder_, name->constData(), 0);
    return error;
}

bool FileTarget::putInPlace(const QByteArray& temporary) {
    const char* const from = temporary.constData();
    const char* const to = name_.constData();
    // Swapped in, so that what had the name is looked at once it is out of the way: anything
    // but a regular file goes straight back, and nothing is put where something appeared.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st;
        int done;
        if (::fstatat(folder_, to, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) break;
            done = ::renameat2(folder_, from, folder_, to, RENAME_NOREPLACE);
            if (done != 0 && errno == EEXIST) continue;
        } else if (!S_ISREG(st.st_mode)) {
            ::unlinkat(folder_, from, 0);
            refuse(st.st_mode);
            return false;
        } else {
            done = ::renameat2(folder_, from, folder_, to, RENAME_EXCHANGE);
            if (done == 0) {
                const bool looked = ::fstatat(folder_, from, &st, AT_SYMLINK_NOFOLLOW) == 0;
                if (looked && S_ISREG(st.st_mode)) {
                    ::unlinkat(folder_, from, 0);
                    return true;
                }
                const int error = errno;
                // Only once it is back in its place is the temporary name ours to remove.
                if (::renameat2(folder_, from, folder_, to, RENAME_EXCHANGE) == 0)
                    ::unlinkat(folder_, from, 0);
                if (looked)
                    refuse(st.st_mode);
                else
                    why_ = systemError(error);
                return false;
            }
            if (errno == ENOENT) continue;
        }
        if (done == 0) return true;
        // A file system that cannot swap: a plain rename, right after the look.
        if (errno == EINVAL || errno == ENOSYS) done = ::renameat(folder_, from, folder_, to);
        if (done == 0) return true;
        break;
    }
    if (errno == EEXIST || errno == ENOENT) errno = EBUSY; // it kept changing
    why_ = systemError(errno);
    ::unlinkat(folder_, from, 0);
    return false;
}

bool FileTarget::replace(const QByteArray& content) {
    if (state_ != State::Missing && state_ != State::Regular) return false;
    if (folder_ < 0) return false;
    // A file its owner made read-only stays as it is, though its folder would let it be replaced.
    if (state_ == State::Regular &&
        ::faccessat(folder_, name_.constData(), W_OK, AT_EACCESS) != 0) {
        why_ = systemError(errno);
        return false;
    }
    QByteArray temporary;
    if (const int error = writeTemporary(content, &temporary)) {
        why_ = systemError(error);
        return false;
    }
    if (!putInPlace(temporary)) return false;
    state_ = State::Regular;
    return true;
}

} // namespace moxvale
