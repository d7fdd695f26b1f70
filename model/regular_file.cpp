#include "model/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx {

namespace {

constexpr mode_t OwnerReadWrite = S_IRUSR | S_IWUSR;

// Hands an open descriptor to the QFile, which closes it from then on.
FileOpen adopt(QFile& file, const QString& path, int fd, QIODevice::OpenMode mode) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileOpen::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileOpen::NotRegular;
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

} // namespace

bool IsNonRegularFile(const QString& path) {
    if (path.isEmpty()) return false;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return !S_ISREG(st.st_mode);
}

FileOpen OpenRegularForReading(QFile& file, const QString& path) {
    if (path.isEmpty()) return FileOpen::Missing;
    // Checked before opening, so a pipe standing there is never opened at all.
    if (IsNonRegularFile(path)) return FileOpen::NotRegular;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? FileOpen::Missing : FileOpen::Failed;
    return adopt(file, path, fd, QIODevice::ReadOnly);
}

FileOpen OpenRegularForWriting(QFile& file, const QString& path) {
    if (path.isEmpty()) return FileOpen::Failed;
    if (IsNonRegularFile(path)) return FileOpen::NotRegular;
    // No O_TRUNC here: the file is emptied only once it is known to be a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, OwnerReadWrite);
    if (fd < 0) {
        // A pipe without a reader (ENXIO) or a folder (EISDIR) that appeared after the check.
        return errno == ENXIO || errno == EISDIR ? FileOpen::NotRegular : FileOpen::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
        (::ftruncate(fd, 0) != 0 || ::fchmod(fd, OwnerReadWrite) != 0)) {
        ::close(fd);
        return FileOpen::Failed;
    }
    return adopt(file, path, fd, QIODevice::WriteOnly);
}

QString NotRegularFileWords() {
    return QStringLiteral("a folder, a device or a pipe, not a regular file");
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
    case FileOpen::Failed:
        break;
    }
    throw KvxError(err::PathFileAccess, QStringLiteral("Path/File access error"));
}

} // namespace kvx
