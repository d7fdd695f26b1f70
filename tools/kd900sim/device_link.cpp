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

// What stands at a path where the simulator is to make its link.
enum class AtPath {
    Nothing,
    LeftOver,     // a link a killed simulator left: it may be replaced
    LiveDevice,   // a link to a pseudo-terminal another program holds
    SomethingElse // a file, a folder, or a link that leads anywhere else
};

// A pseudo-terminal's node exists for as long as a process holds its master side, so a link to
// one that is gone was left by a simulator that was killed. The same number may since have gone
// to this simulator's own new device: that link is a left-over too.
AtPath whatIsAt(const QByteArray& path, const QByteArray& device) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 && errno == ENOENT) return AtPath::Nothing;
    const std::optional<QByteArray> target = linkTarget(path);
    if (!target || !target->startsWith("/dev/pts/")) return AtPath::SomethingElse;
    struct stat targetSt {};
    if (::stat(target->constData(), &targetSt) != 0)
        return errno == ENOENT ? AtPath::LeftOver : AtPath::SomethingElse;
    if (!S_ISCHR(targetSt.st_mode)) return AtPath::SomethingElse;
    struct stat own {};
    const bool ownDevice = ::stat(device.constData(), &own) == 0 && targetSt.st_rdev == own.st_rdev;
    return ownDevice ? AtPath::LeftOver : AtPath::LiveDevice;
}

QString notOurs(const QString& path) {
    return path + QStringLiteral(
                      " exists and is not a link kd900sim made; remove it or choose another path");
}

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

DeviceLink::DeviceLink(const QString& path, const QString& device) : path_(path), device_(device) {
    const QByteArray p = QFile::encodeName(path);
    const QByteArray d = QFile::encodeName(device);
    switch (whatIsAt(p, d)) {
    case AtPath::Nothing:
        break;
    case AtPath::LeftOver:
        if (::unlink(p.constData()) != 0) {
            error_ = path + QStringLiteral(": cannot remove the link left by an earlier run: ") +
                     systemReason();
            return;
        }
        break;
    case AtPath::LiveDevice:
        error_ = path + QStringLiteral(" leads to ") +
                 QString::fromLocal8Bit(linkTarget(p).value_or(QByteArray())) +
                 QStringLiteral(", a pseudo-terminal another program holds (another kd900sim?); "
                                "stop that program, or remove the link or choose another path");
        return;
    case AtPath::SomethingElse:
        error_ = notOurs(path);
        return;
    }
    // symlink() makes the link only where nothing is: whatever came there meanwhile is never
    // replaced.
    if (::symlink(d.constData(), p.constData()) != 0) {
        error_ = errno == EEXIST
                     ? notOurs(path)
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
