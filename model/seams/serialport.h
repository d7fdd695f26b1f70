#pragma once
// The one serial port of the main window: the controller link on the chosen COM port, or
// the push-to-talk line in DTMF mode. 9600 baud, 8 data bits, no parity, 1 stop bit, no
// handshaking. Tests install a fake port or the real port on a pseudo-terminal.

#include <QByteArray>
#include <QString>

namespace kvx {

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Opens the device with the line settings above; on failure returns false and leaves
    // the reason in errorText.
    virtual bool open(const QString& devicePath, QString* errorText = nullptr) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Writes and flushes (the bytes have left the program when it returns); returns false
    // when the port is closed or the bytes could not be written.
    virtual bool write(const QByteArray& bytes) = 0;
    // Every byte received so far and not yet taken, without waiting; "" when none or when
    // the port is closed. Throws KvxError (err::DeviceIO) when the device has failed, for
    // example a cable pulled while the port is open.
    virtual QByteArray readAll() = 0;
    // Bytes received and not yet taken.
    virtual qint64 bytesAvailable() = 0;
    // Waits at most ms for bytes to arrive and returns as soon as some are waiting; true when
    // some are. Returns at once when bytes are already waiting.
    virtual bool waitForReadyRead(int ms) = 0;
    // Raise or drop a modem-control line; false when the line could not be set (the port is
    // closed, or the device has no such line, as an adapter without modem lines or a
    // pseudo-terminal).
    [[nodiscard]] virtual bool setDtr(bool on) = 0;
    [[nodiscard]] virtual bool setRts(bool on) = 0;
    virtual bool dtr() const = 0;
    virtual bool rts() const = 0;
};

SerialPort& serialPort();
void setSerialPort(SerialPort* implementation); // not owned; nullptr restores "no port"

} // namespace kvx
