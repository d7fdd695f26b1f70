#include "link/ports.h"

#include "model/seams/programfolder.h"

#include <QFile>

namespace kvx {

namespace {

constexpr const char* Defaults[LastComPort] = {
    "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyACM1",
    "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",   "/dev/ttyS3",
};

// Reads one key of kvx.ini with the profile-string rules that matter here: section and key
// names match case-insensitively, the value is trimmed, a missing key reads as "".
QString readIniKey(const QString& section, const QString& key) {
    QFile f(programFile(QStringLiteral("kvx.ini")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    bool inSection = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const int end = line.indexOf(QLatin1Char(']'));
            inSection = end > 0 &&
                        line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed().left(254).trimmed();
    }
    return {};
}

} // namespace

QString DefaultComPortDevice(int n) {
    if (n < FirstComPort || n > LastComPort) return {};
    return QString::fromLatin1(Defaults[n - 1]);
}

QString ComPortDevicePath(int n) {
    if (n < FirstComPort || n > LastComPort) return {};
    const QString configured =
        readIniKey(QStringLiteral("Ports"), QStringLiteral("COM") + QString::number(n));
    return configured.isEmpty() ? DefaultComPortDevice(n) : configured;
}

} // namespace kvx
