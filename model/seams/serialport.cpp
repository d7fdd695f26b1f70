#include "model/seams/serialport.h"

namespace kvx {
namespace {

// Stands in until the program installs the real port: nothing can be opened.
class NoPort final : public SerialPort {
public:
    bool open(const QString& devicePath, QString* errorText) override {
        // The reason is optional; a caller that passes nullptr learns of the failure from the
        // return value alone.
        if (errorText) *errorText = QStringLiteral("no serial port available for ") + devicePath;
        return false;
    }
    void close() override {}
    bool isOpen() const override { return false; }
    bool write(const QByteArray&) override { return false; }
    QByteArray readAll() override { return {}; }
    qint64 bytesAvailable() override { return 0; }
    bool waitForReadyRead(int) override { return false; }
    bool setDtr(bool) override { return false; }
    bool setRts(bool) override { return false; }
    bool dtr() const override { return false; }
    bool rts() const override { return false; }
};

NoPort noPort;
SerialPort* current = &noPort;

} // namespace

SerialPort& serialPort() {
    return *current;
}
void setSerialPort(SerialPort* implementation) {
    current = implementation ? implementation : &noPort;
}

} // namespace kvx
