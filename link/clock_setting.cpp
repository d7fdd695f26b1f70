/*
 * Renders one reading of the computer's clock as two commands and sends the date before the time,
 * over the serial port or as keyed tones. M.CommError decides whether the serial branch goes on; a
 * ToneWatch decides it for the tones.
 */
#include "link/clock_setting.h"

#include "link/command_set.h"
#include "link/dtmf.h"
#include "link/dtmf_senders.h"
#include "link/serial.h"
#include "link/tone.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"

namespace kvx {
namespace {

QString twoDigits(int v) {
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

} // namespace

int SetControllerClock() {
    if (M.CommError) return Success;
    const QDateTime now = clock().now(); // read once: date and time belong together
    const QDate d = now.date();
    const QTime t = now.time();
    // Two digits each: 5 March 2024 gives 030524.
    const QString date = twoDigits(d.month()) + twoDigits(d.day()) + twoDigits(d.year() % 100);
    const QString time = twoDigits(t.hour()) + twoDigits(t.minute()) + twoDigits(t.second());
    // The digits fill the row's {arg}. Both clock rows have a single body, so first() is the whole
    // command.
    const Command dateLine = RenderCommand(NamedCommand::ClockDate, 1, date).first();
    const Command timeLine = RenderCommand(NamedCommand::ClockTime, 1, time).first();

    if (M.ComPort != 0) {
        Sleep(50);
        SendStr(dateLine.line() + QLatin1Char('\r'));
        CheckInput(dateLine.line());
        if (!M.CommError) {
            Sleep(500);
            SendStr(timeLine.line() + QLatin1Char('\r'));
            CheckInput(timeLine.line());
        }
        if (serialPort().isOpen()) serialPort().close();
    } else {
        KeyTransmitter(true);
        if (M.PortError) return Success; // told by the keying; nothing goes out unkeyed
        const ToneWatch tones;
        PlayCommandKeys({dateLine});
        if (!tones.refused()) PlayCommandKeys({timeLine});
        if (!tones.refused()) SendLockCode();
        // Reached after a refused key too, so that the transmitter does not stay keyed.
        KeyTransmitter(false);
        if (tones.refused()) return Failure;
    }
    return Success;
}

} // namespace kvx
