/*
 * Finds the device configured for a COM number and words the message shown when that port fails.
 * PortDeviceLine looks for the cause on the device itself and returns one sentence;
 * PortOpenFailureText sets it under the caller's first line, above a list of likely causes whose
 * second entry the caller supplies.
 */
#include "link/ports.h"

#include "model/text.h"
#include "storage/program_settings.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kvx {

QString ComPortDevicePath(int n) {
    // A number out of range gives an empty path, which PortDeviceLine turns into an empty sentence
    // and PortOpenFailureText then leaves out.
    if (n < FirstComPort || n > LastComPort) return {};
    return ReadProgramString(ProgramSetting::ComDevice, n);
}

namespace {

// UNIX 98 pseudo-terminal slaves (/dev/pts/N) have these major numbers.
bool isPseudoTerminal(const struct stat& st) {
    // st_rdev identifies a device only for device files, so the file type is tested first.
    return S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

QString groupName(gid_t gid) {
    // getgrgid returns null for a group without an entry, and otherwise storage a later call may
    // overwrite, so the name is copied at once.
    const struct group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString();
}

} // namespace

// The first cause that fits ends the search: missing device, then permission, then line control
// when keying, and last the system's own reason.
QString PortDeviceLine(int n, const QString& systemReason, PortUse use) {
    const QString device = ComPortDevicePath(n);
    if (device.isEmpty()) return {};
    const QString head = QStringLiteral("COM%1 is %2: ").arg(n).arg(device);
    const QByteArray path = QFile::encodeName(device);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return head + QStringLiteral("there is no such device.");
    // AT_EACCESS tests the effective user and group, as opening the device does. Failures other
    // than EACCES and EPERM fall through to the later causes.
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM)) {
        const QString group = groupName(st.st_gid);
        // Membership of root is not suggested: a device of group "root", or of a group without a
        // name, gets the "dialout" hint, while group "uucp" is named as it is.
        const QString named = group.isEmpty() || group == QLatin1String("root")
                                  ? QStringLiteral("usually \"dialout\"")
                                  : QLatin1Char('"') + group + QLatin1Char('"');
        return head + QStringLiteral("permission denied. You must belong to the device's group, ") +
               named + QStringLiteral(" (then log in again).");
    }
    if (use == PortUse::Keying) {
        if (isPseudoTerminal(st))
            return head + QStringLiteral("a pseudo-terminal, which has no modem-control lines and "
                                         "cannot key a transmitter.");
        return head + QStringLiteral("its DTR or RTS line could not be set; the device may have "
                                     "no modem-control lines.");
    }
    if (systemReason.isEmpty()) return head + QStringLiteral("the system gave no reason.");
    return head + systemReason + QLatin1Char('.');
}

QString PortOpenFailureText(const QString& firstLine, const QString& deviceLine,
                            const QString& wrongPortCause) {
    QStringList head{firstLine};
    if (!deviceLine.isEmpty()) head.append(deviceLine);
    return JoinLines(
        head +
        QStringList{
            QString(),
            QStringLiteral("This is most likely caused by one of the following reasons:"),
            QStringLiteral("1. Your serial cable (or USB cable) is not connected to the computer"),
            wrongPortCause,
            QStringLiteral("3. You are using a USB cable and have not loaded the drivers for the "
                           "USB-to-serial adapter"),
            QStringLiteral("4. You do not have power to the KD-900"),
            QStringLiteral(
                "5. Your USB-to-serial adapter is not working properly (often happens with "
                "less expensive adapters based on the 'Prolific' adapter chip)"),
            QStringLiteral("6. The serial port is in use by another program"),
            QString(),
            QStringLiteral("Please check your connections and try again"),
        });
}

} // namespace kvx
