#include "model/regular_file.h"

#include "model/seams/programfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <optional>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

namespace {

constexpr mode_t OwnerReadWrite = S_IRUSR | S_IWUSR;

// The mode one of the program's own files keeps when it is written again: its group and other
// permissions removed, its owner's as they were (a file made read-only stays so).
mode_t ownerPart(mode_t mode) {
    return mode & S_IRWXU;
}
// Symbolic links followed, at most, from a database the user named to the file it stands for.
constexpr int LinkSteps = 40;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Hands an open descriptor to the QFile, which closes it from then on.
FileOpen adopt(QFile& file, const QString& path, int fd, QIODevice::OpenMode mode,
               qint64 maxBytes = -1) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileOpen::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileOpen::NotRegular;
    }
    if (maxBytes >= 0 && st.st_size > maxBytes) {
        ::close(fd);
        return FileOpen::TooLarge;
    }
    // Opened without blocking so that a pipe put there after the check cannot hold the
    // program; a regular file is read and written the ordinary way.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return FileOpen::Failed;
    }
    file.setFileName(path);
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileOpen::Failed;
    }
    return FileOpen::Opened;
}

// The file a user's path stands for: its symbolic links followed (a dangling one to the file
// it would create). nullopt, with errno set, for a loop of links.
std::optional<QString> linkTarget(const QString& path) {
    QString at = path;
    for (int step = 0; step < LinkSteps; ++step) {
        const QFileInfo info(at);
        if (!info.isSymLink()) return at;
        const QString next = info.symLinkTarget();
        if (next.isEmpty()) return at;
        at = next;
    }
    errno = ELOOP;
    return std::nullopt;
}

// Something other than a regular file at the path, links followed.
bool followsToNonRegular(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(encoded(path).constData(), &st) != 0) return false;
    return !S_ISREG(st.st_mode);
}

// The file a write to `path` changes: one of the program's own files at its path, a user's file
// where its links lead. nullopt, with errno set, for a loop of links.
std::optional<QString> writtenFile(const QString& path) {
    if (IsProgramOwnFile(path)) return path;
    return linkTarget(path);
}

QString folderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

// The leftover copies of a replacement are named ".name" + LeftoverTag + six letters and digits.
const QByteArray LeftoverTag = QByteArrayLiteral(".kvx-");
constexpr int LeftoverLetters = 6;

QByteArray leftoverPrefix(const QString& fileName) {
    return '.' + QFile::encodeName(fileName) + LeftoverTag;
}

bool isLeftoverName(const char* entry, const QByteArray& prefix) {
    const size_t length = std::strlen(entry);
    if (length != size_t(prefix.size()) + LeftoverLetters ||
        std::memcmp(entry, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    for (size_t i = size_t(prefix.size()); i < length; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Removes the copies an earlier replacement of the file left when its program was killed in the
// instant between naming the copy and renaming it: regular files of this program's user with
// that name and no other, which no program holds locked (a replacement under way holds its
// copy locked from before it is named until after it is renamed).
void removeLeftovers(const QString& file) {
    const QFileInfo info(file);
    const QByteArray folder = encoded(info.absolutePath());
    const QByteArray prefix = leftoverPrefix(info.fileName());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!isLeftoverName(entry->d_name, prefix)) continue;
        const int fd = ::openat(dirFd, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Six letters and digits for a copy's name.
QByteArray leftoverLetters() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray out;
    for (int i = 0; i < LeftoverLetters; ++i)
        out += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
    return out;
}

} // namespace

QString ReadOnlyRefusal(const QString& path) {
    const std::optional<QString> file = writtenFile(path);
    if (!file || file->isEmpty()) return {};
    struct stat st {};
    if (::lstat(encoded(*file).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & S_IWUSR) == 0)
        return QStringLiteral("It is read-only: its owner may not write it, and KVX leaves such a "
                              "file as it is.");
    const QString folder = folderOf(*file);
    if (::stat(encoded(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_IWUSR) == 0)
        return QStringLiteral("Its folder ") + folder +
               QStringLiteral(" is read-only: its owner may not write in it, and KVX leaves such "
                              "a folder as it is.");
    return {};
}

QString WriteRefusal(const QString& path) {
    if (IsNonRegularFile(path))
        return QStringLiteral("It is ") + NotRegularFileWords() + QLatin1Char('.');
    if (QString readOnly = ReadOnlyRefusal(path); !readOnly.isEmpty()) return readOnly;
    const std::optional<QString> file = writtenFile(path);
    if (!file)
        return QStringLiteral("It cannot be written: ") + SystemReason(errno) + QLatin1Char('.');
    const QString folder = folderOf(*file);
    const QByteArray folderName = encoded(folder);
    struct stat st {};
    if (::stat(folderName.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QStringLiteral("Its folder ") + folder + QStringLiteral(" does not exist.");
    if (::faccessat(AT_FDCWD, folderName.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("Its folder ") + folder + QStringLiteral(" cannot be written: ") +
               SystemReason(errno) + QLatin1Char('.');
    // A file written in place (a dump, download.era) must itself take the write.
    const QByteArray fileName = encoded(*file);
    if (::lstat(fileName.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::faccessat(AT_FDCWD, fileName.constData(), W_OK, AT_EACCESS) != 0)
        return QStringLiteral("It cannot be written: ") + SystemReason(errno) + QLatin1Char('.');
    return {};
}

bool IsNonRegularFile(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st {};
    // A link in place of one of the program's own files is replaced when written.
    if (IsProgramOwnFile(path) && ::lstat(encoded(path).constData(), &st) == 0 &&
        S_ISLNK(st.st_mode))
        return false;
    return followsToNonRegular(path);
}

bool SomethingAt(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(encoded(path).constData(), &st) == 0;
}

FileOpen OpenRegularForReading(QFile& file, const QString& path, qint64 maxBytes, QString* why) {
    if (path.isEmpty()) return FileOpen::Missing;
    // Checked before opening, so a pipe standing there (or where a link leads) is never
    // opened at all.
    if (followsToNonRegular(path)) return FileOpen::NotRegular;
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return FileOpen::Missing;
        if (why) *why = SystemReason(errno);
        return FileOpen::Failed;
    }
    return adopt(file, path, fd, QIODevice::ReadOnly, maxBytes);
}

FileOpen OpenRegularForWriting(QFile& file, const QString& path) {
    if (path.isEmpty()) return FileOpen::Failed;
    const QByteArray name = encoded(path);
    struct stat st {};
    const bool link = ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    if (!link && followsToNonRegular(path)) return FileOpen::NotRegular;
    if (!ReadOnlyRefusal(path).isEmpty()) return FileOpen::Failed;
    // No O_TRUNC here: the file is emptied only once it is known to be a regular file. A link
    // is not followed.
    if (IsProgramOwnFile(path)) MakeProgramFolderOwnerOnly();
    constexpr int Flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(name.constData(), Flags, OwnerReadWrite);
    // A symbolic link stands there, or the file has another name (a hard link): the new file
    // takes its place, and what the other name leads to is left as it was, content and mode.
    const bool shared =
        fd < 0 ? errno == ELOOP : ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
    if (shared) {
        if (fd >= 0) ::close(fd);
        if (::unlink(name.constData()) != 0) return FileOpen::Failed;
        fd = ::open(name.constData(), Flags | O_EXCL, OwnerReadWrite);
    }
    if (fd < 0) {
        // A pipe without a reader (ENXIO) or a folder (EISDIR) that appeared after the check.
        return errno == ENXIO || errno == EISDIR ? FileOpen::NotRegular : FileOpen::Failed;
    }
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (::ftruncate(fd, 0) != 0 || ::fchmod(fd, ownerPart(st.st_mode)) != 0)) {
        ::close(fd);
        return FileOpen::Failed;
    }
    NoteFileWrite(path);
    return adopt(file, path, fd, QIODevice::WriteOnly);
}

bool ReplaceFileContent(const QString& path, const QByteArray& bytes, QString* why) {
    const auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.isEmpty()) return fail(SystemReason(ENOENT));
    // The program's own file replaces a link standing at its path, and is its owner's only
    // (closed to others, the owner's permissions kept); a user's file is written where its links
    // lead and keeps its permissions. The new file is renamed over this one name, so another name
    // of the old file (a hard link) keeps the old file.
    const bool own = IsProgramOwnFile(path);
    QString target = path;
    if (own) {
        MakeProgramFolderOwnerOnly();
    } else {
        const std::optional<QString> followed = linkTarget(path);
        if (!followed) return fail(SystemReason(errno));
        target = *followed;
    }
    if (QString readOnly = ReadOnlyRefusal(target); !readOnly.isEmpty()) return fail(readOnly);
    const QByteArray targetName = encoded(target);
    mode_t mode = OwnerReadWrite;
    struct stat st {};
    if (::lstat(targetName.constData(), &st) == 0) {
        if (S_ISREG(st.st_mode))
            mode = own ? ownerPart(st.st_mode) : st.st_mode & 07777;
        else if (!S_ISLNK(st.st_mode))
            return fail(NotRegularFileWords());
    } else if (errno != ENOENT) {
        return fail(SystemReason(errno));
    }

    // The new content is written into an unnamed file in the target's folder, given a name
    // only once it is whole and on disk, then renamed over the old file: a process killed on
    // the way leaves the old file (and at most that named copy, which the next replacement of
    // the file removes). The copy is locked from the start to after its rename, so that such a
    // clean-up never takes the copy of a replacement still under way.
    NoteFileWrite(target);
    removeLeftovers(target);
    const QFileInfo info(target);
    const QByteArray folder = encoded(info.absolutePath());
    const QByteArray namePrefix =
        encoded(info.absolutePath()) + '/' + leftoverPrefix(info.fileName());
    QByteArray temporary = namePrefix + QByteArray(LeftoverLetters, 'X');
    bool named = false;
    int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        named = fd >= 0;
    }
    if (fd < 0) return fail(SystemReason(errno));
    const auto abandon = [&](int error) {
        if (named) ::unlink(temporary.constData());
        if (fd >= 0) ::close(fd);
        return fail(SystemReason(error));
    };
    // Where the file system takes no locks the copy goes unlocked: the write is what counts.
    ::flock(fd, LOCK_EX);
    if (::fchmod(fd, mode) != 0) return abandon(errno);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon(errno);
        done += n;
    }
    if (::fsync(fd) != 0) return abandon(errno);
    if (!named) {
        // A free name for the finished file, then the file linked to it.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; !named; ++attempt) {
            const QByteArray candidate = namePrefix + leftoverLetters();
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                temporary = candidate;
                named = true;
            } else if (errno != EEXIST || attempt > 10) {
                return abandon(errno);
            }
        }
    }
    NoteFileWrite(target);
    if (::rename(temporary.constData(), targetName.constData()) != 0) return abandon(errno);
    // The content is on disk (fsync above): what closing could report has been reported.
    ::close(fd);
    NoteFileWrite(target);
    return true;
}

QString NotRegularFileWords() {
    return QStringLiteral("a folder, a device or a pipe, not a regular file");
}

QString SystemReason(int errorNumber) {
    return qt_error_string(errorNumber);
}

KvxError NotRegularFileError(const QString& path) {
    return KvxError(err::PathFileAccess, QStringLiteral("Path/File access error (") + path +
                                             QStringLiteral(" is ") + NotRegularFileWords() +
                                             QLatin1Char(')'));
}

void RequireOpened(FileOpen result, const QString& path) {
    switch (result) {
    case FileOpen::Opened:
        return;
    case FileOpen::NotRegular:
        throw NotRegularFileError(path);
    case FileOpen::Missing:
        throw KvxError(err::FileNotFound, QStringLiteral("File not found"));
    case FileOpen::TooLarge:
    case FileOpen::Failed:
        break;
    }
    throw KvxError(err::PathFileAccess, QStringLiteral("Path/File access error"));
}

} // namespace kvx
