#include "link/adapters/serial_port_qt.h"

#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"

#include <QElapsedTimer>
#include <algorithm>

namespace kvx {

namespace {
// Longest wait for the line to take a write; 9600 baud moves about one byte per millisecond.
int writeBudgetMs(qint64 bytes) {
    return 2000 + static_cast<int>(bytes) * 2;
}
} // namespace

QtSerialPort::QtSerialPort() {
    QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
        // A device that vanishes or stops answering reads and writes cannot come back on its
        // own; the open state stays as it is until the operation closes the port.
        if (e == QSerialPort::ResourceError || e == QSerialPort::ReadError ||
            e == QSerialPort::WriteError)
            failed_ = true;
    });
}

QtSerialPort::~QtSerialPort() {
    port_.close();
}

bool QtSerialPort::open(const QString& devicePath, QString* errorText) {
    if (port_.isOpen()) port_.close();
    failed_ = false;
    port_.setPortName(devicePath);
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (devicePath.isEmpty() || !port_.open(QIODevice::ReadWrite)) {
        if (errorText)
            *errorText = devicePath.isEmpty() ? QStringLiteral("no device") : port_.errorString();
        port_.clearError();
        return false;
    }
    // Bytes that reached the line while the port was closed belong to nobody; a closed port
    // on a real line would never have received them.
    port_.clear(QSerialPort::Input);
    failed_ = false;
    dtr_ = rts_ = false;
    return true;
}

void QtSerialPort::close() {
    if (port_.isOpen()) port_.close();
    failed_ = false;
    dtr_ = rts_ = false;
}

bool QtSerialPort::isOpen() const {
    return port_.isOpen();
}

bool QtSerialPort::write(const QByteArray& bytes) {
    if (!port_.isOpen() || failed_) return false;
    if (bytes.isEmpty()) return true;
    if (port_.write(bytes) != bytes.size()) return false;
    QElapsedTimer t;
    t.start();
    const int budget = writeBudgetMs(bytes.size());
    // A line takes about a millisecond a byte to leave: wait for it in slices, letting the
    // windows answer between them.
    while (port_.bytesToWrite() > 0) {
        const int left = budget - static_cast<int>(t.elapsed());
        if (left <= 0 || failed_) return false;
        if (!port_.waitForBytesWritten(std::min(left, WaitSliceMs)) && port_.bytesToWrite() > 0) {
            if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
            if (failed_ || t.elapsed() >= budget) return false;
            DoEvents();
        }
    }
    return !failed_;
}

void QtSerialPort::pullPending() {
    // QSerialPort only moves bytes from the driver into its buffer when asked or when the
    // event loop runs; a zero wait asks without blocking.
    if (port_.waitForReadyRead(0)) return;
    if (port_.error() == QSerialPort::TimeoutError) port_.clearError();
}

void QtSerialPort::throwIfFailed() {
    if (failed_)
        throw KvxError(err::DeviceIO,
                       QStringLiteral("Device I/O error (%1)").arg(port_.errorString()));
}

QByteArray QtSerialPort::readAll() {
    if (!port_.isOpen()) return {};
    pullPending();
    QByteArray data = port_.readAll();
    if (data.isEmpty()) throwIfFailed();
    return data;
}

qint64 QtSerialPort::bytesAvailable() {
    if (!port_.isOpen()) return 0;
    if (port_.bytesAvailable() == 0) pullPending();
    return port_.bytesAvailable();
}

bool QtSerialPort::waitForReadyRead(int ms) {
    if (!port_.isOpen() || failed_) return false;
    if (port_.bytesAvailable() > 0) return true;
    const bool ready = port_.waitForReadyRead(ms);
    if (!ready && port_.error() == QSerialPort::TimeoutError) port_.clearError();
    return ready || port_.bytesAvailable() > 0;
}

bool QtSerialPort::setDtr(bool on) {
    if (!port_.isOpen() || !port_.setDataTerminalReady(on)) {
        port_.clearError();
        return false;
    }
    dtr_ = on;
    return true;
}

bool QtSerialPort::setRts(bool on) {
    if (!port_.isOpen() || !port_.setRequestToSend(on)) {
        port_.clearError();
        return false;
    }
    rts_ = on;
    return true;
}

bool QtSerialPort::dtr() const {
    return port_.isOpen() && dtr_;
}

bool QtSerialPort::rts() const {
    return port_.isOpen() && rts_;
}

} // namespace kvx
