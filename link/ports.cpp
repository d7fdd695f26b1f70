#include "link/ports.h"

#include "model/text.h"
#include "storage/program_settings.h"

#include <QStringList>

namespace kvx {

QString ComPortDevicePath(int n) {
    if (n < FirstComPort || n > LastComPort) return {};
    return ReadProgramString(ProgramSetting::ComDevice, n);
}

QString PortOpenFailureText(const QString& firstLine, const QString& wrongPortCause) {
    return QStringList{
        firstLine,
        QString(),
        QStringLiteral("This is most likely caused by one of the following reasons:"),
        QStringLiteral("1. Your serial cable (or USB cable) is not connected to the computer"),
        wrongPortCause,
        QStringLiteral("3. You are using a USB cable and have not loaded the drivers for the "
                       "USB-to-serial adapter"),
        QStringLiteral("4. You do not have power to the KD-900"),
        QStringLiteral("5. Your USB-to-serial adapter is not working properly (often happens with "
                       "less expensive adapters based on the 'Prolific' adapter chip)"),
        QStringLiteral("6. The serial port is in use by another program"),
        QString(),
        QStringLiteral("Please check your connections and try again"),
    }
        .join(CrLf);
}

} // namespace kvx
