#include "shell/pending.h"

#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "shell/identity.h"

#include <QFileInfo>

namespace kvx {

void ShowSystemError(const std::exception& e, const QString& objectName,
                     const QString& procedureName, const QString& step, const QString& extraText) {
    const auto* k = dynamic_cast<const KvxError*>(&e);
    QString loc = objectName + QStringLiteral(": ") + procedureName;
    if (!step.isEmpty()) loc += QStringLiteral(": ") + step;
    MsgBox(QStringLiteral("Error Number = %1\r\nError = %2\r\nLocation = %3\r\n\r\n%4\r\n\r\nPlease "
                          "save this information for support assistance")
               .arg(k ? k->number() : 0)
               .arg(k ? k->description() : QString::fromLocal8Bit(e.what()), loc, extraText),
           Buttons::OK, Icon::Critical, QStringLiteral("***** KVX SYSTEM ERROR *****"));
}
QString FileNameFromPath(const QString& path) { return QFileInfo(path).fileName(); }
void FileLoad() { M.DatFileLoaded = QFileInfo(M.DatFileName).isFile(); }
int FileWrite() { return Success; }
void InitProgram() {
    M.ProgramVersion = ProgramVersionText();
    M.SupportedFirmwarePrefix = SupportedFirmwarePrefixText();
}
void OpenSerialPort() {}
void SendStr(const QString&) {}
QString ComPortDevicePath(int n) {
    static const char* d[] = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyACM1",
                              "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",   "/dev/ttyS3"};
    return n >= 1 && n <= 8 ? QString::fromLatin1(d[n - 1]) : QString();
}

} // namespace kvx
