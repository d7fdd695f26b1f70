/*
 * Sends command lines to the controller over the serial port and waits for a one-character answer.
 * Callers open the port, then follow each SendStr with a CheckInput: the first empties the input
 * before it writes, so that the second reads only what came afterwards. A failed open is left in
 * M.PortError, a missing or negative answer in M.CommError, which the next CheckInput clears as it
 * starts. That wait is measured in serial-timer ticks, so it needs the event loop to run.
 */
#include "link/serial.h"

#include "link/ports.h"
#include "link/serial_timers.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"
#include "storage/factory_codes.h"

#include <QRegularExpression>
#include <QStringList>

namespace kvx {

namespace {

QString portErrorText(int comPort, const QString& systemReason) {
    return PortOpenFailureText(
        QStringLiteral("COM") + QString::number(comPort) + QStringLiteral(" could not be opened"),
        PortDeviceLine(comPort, systemReason),
        QStringLiteral("2. You have configured KVX with the wrong serial port (Configure KVX --> "
                       "Use Serial Port --> Com#)"));
}

const QString NackMessage =
    QStringLiteral("KVX receive a NACK from the KD900 after sending it a command string");
const QString NoReplyMessage = QStringLiteral(
    "KVX did not receive a valid response from the KD900 after sending it a command string");

// lastText is what the latest read brought, not all that came during the wait: CheckInput
// overwrites it on each pass, so after a time-out it can be empty although stray characters were
// read earlier.
void showCommError(const QString& message, const QString& command, const QString& lastText,
                   const QString& step) {
    const QString text =
        JoinLines({message, QString(), QStringLiteral("The command string send was: "),
                   MaskAccessCode(command), QString(),
                   QStringLiteral("The last response from the KD900 was: "), lastText, QString(),
                   QStringLiteral("Location = Declarations: CheckInput: ") + step, QString(),
                   QStringLiteral("Update will terminate")});
    MsgBox(text, Buttons::OK, Icon::Exclamation, QStringLiteral("KD900 Communications Error"));
}

// The first character of a read once line ends are skipped: a stray CR or LF ahead of the
// acknowledgement must not hide it.
QChar firstAnswerCharacter(const QString& text) {
    for (const QChar c : text)
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) return c;
    // A null character equals neither "+" nor "-", so CheckInput takes it as no answer yet.
    return {};
}

} // namespace

QString MaskAccessCode(const QString& command) {
    // Unlock code "*9000", lock code "*9010", terminator "*9020", with or without the context
    // digit in front; a trailing line end stays visible.
    static const QRegularExpression re(QStringLiteral("^(\\d?\\*90[012]0)([^\\r\\n]*)(.*)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    // Example: "1*90001234" with a CR splits into "1*9000", "1234" and the CR, and only the middle
    // group is masked. A command such as "*9030" does not match and comes back unchanged.
    const auto m = re.match(command);
    if (!m.hasMatch()) return command;
    return m.captured(1) + MaskedCode(m.captured(2)) + m.captured(3);
}

QString ReadInput(int waitMs) {
    SerialPort& port = serialPort();
    if (!port.isOpen()) return {};
    if (waitMs > 0 && port.bytesAvailable() == 0) port.waitForReadyRead(waitMs);
    return QString::fromLatin1(port.readAll());
}

QString WithoutLateAnswers(const QString& text) {
    // Example: "+", CR, LF, "+12" becomes "12". A "-" stops the skipping and stays in the text; a
    // text of nothing but "+" and line ends becomes empty.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u'+' || text[i] == u'\r' || text[i] == u'\n')) ++i;
    return text.mid(i);
}

void OpenSerialPort() {
    DoEvents();
    SerialPort& port = serialPort();
    bool ok = true;
    bool openedHere = false;
    QString reason;
    if (!port.isOpen() && M.ComPort != 0) {
        ok = port.open(ComPortDevicePath(M.ComPort), &reason);
        openedHere = ok;
    }
    // With no port open (DTMF mode) this write fails and the box below names COM0.
    if (ok) {
        ok = port.write(QByteArrayLiteral("\r"));
        if (!ok) reason = QStringLiteral("the device did not take the first character written");
    }
    if (!ok) {
        // Only a port opened by this call is closed again; one that was already open stays open.
        if (openedHere) port.close();
        MsgBox(portErrorText(M.ComPort, reason), Buttons::OK, Icon::Exclamation,
               QStringLiteral("Serial Port Error"));
        M.PortError = true;
        return;
    }
    Sleep(M.SerialDelay);
    M.PortError = false;
}

void DiscardInput() {
    SerialPort& port = serialPort();
    if (port.isOpen()) port.readAll();
}

void SendStr(const QString& text) {
    try {
        SerialPort& port = serialPort();
        // A closed port is passed over without a message here, though the delay still runs;
        // CheckInput then turns it into M.CommError.
        if (port.isOpen()) {
            DiscardInput();
            if (!port.write(text.toLatin1()))
                throw KvxError(err::DeviceIO, QStringLiteral("Device I/O error"));
        }
    } catch (...) {
        ShowSystemError(QStringLiteral("Declarations"), QStringLiteral("SendStr"));
        return;
    }
    Sleep(M.SerialDelay);
}

void CheckInput(const QString& command) {
    QString step = QStringLiteral("Begin");
    QString lastText;
    int errorCounter = 0;
    M.SerialTimerTicks = 0;
    serialTimers().setSerialTimerEnabled(true);
    M.CommError = false;
    try {
        for (;;) {
            step = QStringLiteral("Get InputBuffer");
            // Tested on each pass, because DoEvents below lets other handlers run and one of them
            // may close the port.
            if (!serialPort().isOpen()) {
                // A missing port is never the controller's acceptance. When the port could not
                // be opened the user has just been told so.
                M.CommError = true;
                if (!M.PortError) showCommError(NoReplyMessage, command, lastText, step);
                break;
            }
            lastText = ReadInput(PollSliceMs);
            const QChar first = firstAnswerCharacter(lastText);

            step = QStringLiteral("Check for ACK");
            if (first == QLatin1Char('+')) break;

            step = QStringLiteral("Check for NACK");
            if (first == QLatin1Char('-')) {
                showCommError(NackMessage, command, lastText, step);
                M.CommError = true;
                break;
            }

            step = QStringLiteral("Check UpdateCheckTimer");
            // The third tick ends a period and adds one to errorCounter; the third period ends the
            // wait. With the default 1000 ms timer that is 3 x 3 ticks, about 9 seconds, before a
            // silent controller is reported.
            if (M.SerialTimerTicks > 2) {
                ++errorCounter;
                M.SerialTimerTicks = 0;
            }

            step = QStringLiteral("Check ErrorCounter");
            if (errorCounter > 2) {
                showCommError(NoReplyMessage, command, lastText, step);
                M.CommError = true;
                break;
            }
            // Timer ticks are delivered here. Without this yield M.SerialTimerTicks could stay at
            // 0 and a silent controller would hold the loop for good.
            DoEvents();
            step = QStringLiteral("End of loop");
        }
    } catch (...) {
        ShowSystemError(QStringLiteral("Declarations"), QStringLiteral("CheckInput"), step);
        M.CommError = true;
    }
    // Reached from every break and from the catch block, so the timer does not go on counting
    // after the wait.
    serialTimers().setSerialTimerEnabled(false);
    // A controller that answers at once would otherwise leave no yield between lines.
    DoEvents();
}

} // namespace kvx
