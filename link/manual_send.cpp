#include "link/manual_send.h"

#include "link/dtmf.h"
#include "link/serial.h"
#include "link/tone.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/tables/init_dtmf.h"
#include "model/text.h"

#include <QScopedValueRollback>

namespace kvx {

namespace {

void closeSerialPort() {
    if (serialPort().isOpen()) serialPort().close();
}

} // namespace

void ManualSender::ManualSendData_Change(const QString& text) {
    box_ = text;
    CommandToSend = M.ComPort != 0 ? QStringLiteral("999") + text : text;
}

int ManualSender::ManualSendData_KeyPress(int keyAscii) {
    if (keyAscii == 13) {
        keyAscii = 0;
        SendManualCommand();
    }
    if (keyAscii == 8) return keyAscii;
    const QString key = AsciiUpper(QString(QChar(keyAscii)));
    if (FindDTMFKey(key) < 0) {
        Beep();
        return 0;
    }
    return key.at(0).unicode();
}

void ManualSender::SendManualCommand() {
    // A key pressed while a line goes out (the wait yields) must not start another inside it.
    if (sending_) return;
    const QScopedValueRollback<bool> sending(sending_, true);
    const bool dtmf = M.ComPort == 0;
    bool keyed = false;
    const ToneWatch tones;
    if (dtmf) {
        // The lock code goes out while keyed, or it never reaches the controller; with
        // nothing typed the transmission carries the lock code alone.
        M.PortError = false;
        KeyTransmitter(true);
        if (M.PortError) {
            M.PortError = false;
        } else {
            keyed = true;
            Sleep(M.TxTemp);
            if (!CommandToSend.isEmpty()) SendDigitsDTMF(CommandToSend);
        }
    } else if (!CommandToSend.isEmpty()) {
        M.PortError = true;
        OpenSerialPort();
        if (M.PortError) {
            M.PortError = false;
        } else {
            Sleep(100);
            SendStr(CommandToSend + QLatin1Char('\r'));
            M.LastCommand = CommandToSend;
        }
    }

    CommandToSend.clear();
    if (!box_.isEmpty()) {
        ManualSendData_Change(QString());
        Q_EMIT emptyBox();
    }

    if (dtmf) {
        // A sound output that refused the command would refuse the lock code too.
        if (keyed && !tones.refused()) SendLockCode();
        KeyTransmitter(false);
        // The box waits for the user only once the transmitter is off.
        if (tones.refused())
            ShowSoundOutputFailure(QStringLiteral("ManualSendData"),
                                   QStringLiteral("SendManualCommand"));
    } else {
        closeSerialPort();
    }
    M.CommError = false;
}

void ManualSender::closePort() {
    closeSerialPort();
}

} // namespace kvx
