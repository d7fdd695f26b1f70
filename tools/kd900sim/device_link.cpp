#include "tools/kd900sim/device_link.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kd900sim {

namespace {

// The target of the symbolic link at `path`, or nothing when it is no symbolic link.
std::optional<QByteArray> linkTarget(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.constData(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    target.truncate(n);
    return target;
}

// A link left by a simulator that was killed: it points at a pseudo-terminal that is gone.
bool isStaleSimulatorLink(const QByteArray& path) {
    const std::optional<QByteArray> target = linkTarget(path);
    if (!target || !target->startsWith("/dev/pts/")) return false;
    struct stat st {};
    return ::stat(target->constData(), &st) != 0 && errno == ENOENT;
}

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

DeviceLink::DeviceLink(const QString& path, const QString& device) : path_(path), device_(device) {
    const QByteArray p = QFile::encodeName(path);
    const QByteArray d = QFile::encodeName(device);
    if (isStaleSimulatorLink(p) && ::unlink(p.constData()) != 0) {
        error_ = path + QStringLiteral(": cannot remove the link left by an earlier run: ") +
                 systemReason();
        return;
    }
    // symlink() makes the link only where nothing is: an existing file, folder or link is
    // never replaced.
    if (::symlink(d.constData(), p.constData()) != 0) {
        error_ = errno == EEXIST
                     ? path + QStringLiteral(" exists and is not a link kd900sim made; remove it "
                                             "or choose another path")
                     : path + QStringLiteral(": cannot make the link: ") + systemReason();
        return;
    }
    made_ = true;
}

DeviceLink::~DeviceLink() {
    if (!made_) return;
    const QByteArray p = QFile::encodeName(path_);
    // Someone may have put something else there meanwhile: only our own link goes.
    if (linkTarget(p) == QFile::encodeName(device_)) ::unlink(p.constData());
}

} // namespace kd900sim
