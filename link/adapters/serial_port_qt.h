#pragma once
// The real serial port: QSerialPort at 9600 baud, 8 data bits, no parity, 1 stop bit and no
// handshaking. The main window installs one instance for the whole run.

#include "model/seams/serialport.h"

#include <QSerialPort>

namespace kvx {

class QtSerialPort final : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    bool open(const QString& devicePath, QString* errorText = nullptr) override;
    void close() override;
    bool isOpen() const override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    qint64 bytesAvailable() override;
    bool waitForReadyRead(int ms) override;
    bool setDtr(bool on) override;
    bool setRts(bool on) override;
    bool dtr() const override;
    bool rts() const override;

private:
    void pullPending();
    void throwIfFailed();

    QSerialPort port_;
    bool failed_ = false;
    bool dtr_ = false; // the line states last asked for
    bool rts_ = false;
};

} // namespace kvx
