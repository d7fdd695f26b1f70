#include "link/ports.h"

#include "model/seams/programfolder.h"
#include "storage/ini.h"

namespace kvx {

namespace {

constexpr const char* Defaults[LastComPort] = {
    "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyACM1",
    "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",   "/dev/ttyS3",
};

} // namespace

QString DefaultComPortDevice(int n) {
    if (n < FirstComPort || n > LastComPort) return {};
    return QString::fromLatin1(Defaults[n - 1]);
}

QString ComPortDevicePath(int n) {
    if (n < FirstComPort || n > LastComPort) return {};
    const QString configured =
        ReadSetting(QStringLiteral("Ports"), QStringLiteral("COM") + QString::number(n),
                    programFile(QStringLiteral("kvx.ini")), IniKind::ProgramSettings);
    return configured.isEmpty() ? DefaultComPortDevice(n) : configured;
}

} // namespace kvx
