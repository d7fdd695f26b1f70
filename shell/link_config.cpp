// The link configuration menus: serial port, keying port and line, the three delays, and
// the port test that follows a port choice. Every choice is written to kvx.ini at once.

#include "link/ports.h"
#include "link/tone.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/text.h"
#include "shell/main_window_logic.h"
#include "storage/program_settings.h"

namespace kvx {

namespace {

// Longest delay the DTMF delay boxes take: a minute between digits is already no link.
constexpr int LongestDelay = 60000;
constexpr int LongestSerialDelay = 1;

// A failed write has told the user; the choice holds for this run all the same.
void writeNumber(ProgramSetting key, int value) {
    WriteProgramSetting(key, QString::number(value));
}

} // namespace

bool MainWindowLogic::linkMenusEnabled() const {
    return !serialPort().isOpen();
}

// The link menus are disabled while a link operation has the port open; a handler reached
// anyway (a shortcut, a script) says so instead of closing the port under the operation.
static bool refuseWhileLinkBusy(const MainWindowLogic& logic) {
    if (logic.linkMenusEnabled()) return false;
    MsgBox(QStringLiteral("The link settings cannot be changed while the controller link is in "
                          "use."),
           Buttons::OK, Icon::Exclamation, QStringLiteral("Com Port"));
    return true;
}

void MainWindowLogic::mnuCom_Click(int index) {
    if (refuseWhileLinkBusy(*this)) return;
    M.ComPort = index;
    M.DTMFComPort = 0;
    CheckComPort();
    writeNumber(ProgramSetting::ComPort, index);
    writeNumber(ProgramSetting::DTMFComPort, 0);
    fClearSerialPortChecks();
    menus_.comTick[index] = true;
    menus_.dtrTick = false;
    menus_.rtsTick = false;
    fClearDTMFPortChecks();
    UpdateKeysReady();
}

void MainWindowLogic::mnuDTMFCom_Click(int index) {
    if (refuseWhileLinkBusy(*this)) return;
    M.DTMFComPort = index;
    M.ComPort = 0;
    CheckComPort();
    writeNumber(ProgramSetting::DTMFComPort, index);
    writeNumber(ProgramSetting::ComPort, 0);
    fClearDTMFPortChecks();
    menus_.dtmfComTick[index] = true;
    fClearSerialPortChecks();
    UpdateKeysReady();
}

// "DTR for PTT" (1) and "RTS for PTT" (2): DTMF mode keyed by that line.
void MainWindowLogic::chooseKeyingLine(int whichSend) {
    if (refuseWhileLinkBusy(*this)) return;
    M.WhichSend = whichSend;
    M.ComPort = 0;
    writeNumber(ProgramSetting::WhichSend, whichSend);
    writeNumber(ProgramSetting::ComPort, 0);
    menus_.dtrTick = whichSend == 1;
    menus_.rtsTick = whichSend != 1;
    fClearSerialPortChecks();
    UpdateKeysReady();
}

void MainWindowLogic::mnuUseDTMFDTR_Click() {
    chooseKeyingLine(1);
}

void MainWindowLogic::mnuUseDTMFRTS_Click() {
    chooseKeyingLine(2);
}

// Asks for a delay until the answer is within 0 to maxValue; Cancel keeps the old value.
// The text is stored as typed, the setting takes its leading number.
void MainWindowLogic::askDelay(ProgramSetting key, int& setting, const QString& title,
                               const QString& prompt, int maxValue, const QString& proposed) {
    QString text = proposed;
    for (;;) {
        const std::optional<QString> answer = InputBox(prompt, title, text);
        if (!answer) return;
        text = *answer;
        const double v = RoundHalfEven(Val(text));
        if (v > maxValue) {
            MsgBox(QStringLiteral("Value may be no greater than %1").arg(maxValue));
            continue;
        }
        if (v < 0) {
            MsgBox(QStringLiteral("Value may be no less than 0"));
            continue;
        }
        setting = static_cast<int>(v);
        WriteProgramSetting(key, text);
        return;
    }
}

void MainWindowLogic::mnuSerialDelay_Click() {
    if (refuseWhileLinkBusy(*this)) return;
    askDelay(ProgramSetting::SerialDelay, M.SerialDelay, QStringLiteral("Serial Port Delay"),
             QStringLiteral("Enter the delay time in milliseconds (1ms max)"), LongestSerialDelay,
             QString::number(M.SerialDelay));
}

void MainWindowLogic::mnuDTMFDelay_Click() {
    if (refuseWhileLinkBusy(*this)) return;
    M.ComPort = 0; // DTMF mode for this run; kvx.ini and the port ticks stay as they are
    UpdateKeysReady();
    askDelay(ProgramSetting::DTMFDelay, M.DTMFDigitDelay, QStringLiteral("DTMF Interdigit Delay"),
             QStringLiteral("Enter the delay time in milliseconds"), LongestDelay,
             ReadProgramSettingText(ProgramSetting::DTMFDelay));
}

void MainWindowLogic::mnuConfigureTXDelay_Click() {
    if (refuseWhileLinkBusy(*this)) return;
    M.ComPort = 0;
    UpdateKeysReady();
    askDelay(ProgramSetting::TxTemp, M.TxTemp, QStringLiteral("DTMF Interdigit Delay"),
             QStringLiteral("Enter the delay time in milliseconds"), LongestDelay,
             ReadProgramSettingText(ProgramSetting::TxTemp));
}

void MainWindowLogic::CheckComPort() {
    if (serialPort().isOpen()) {
        serialPort().close();
        return;
    }
    const int port = M.ComPort != 0 ? M.ComPort : M.DTMFComPort;
    QString reason;
    if (serialPort().open(ComPortDevicePath(port), &reason)) {
        serialPort().close();
        return;
    }
    const QString device = PortDeviceLine(port, reason);
    MsgBox(QStringLiteral("ComPort %1 does not currently exist on this system.").arg(port) + CrLf +
               (device.isEmpty() ? QString() : device + CrLf) + CrLf +
               QStringLiteral("This is normal in Windows if you are using a USB cable and you do "
                              "not currently have the cable plugged into the computer."),
           Buttons::OK, Icon::Information, QStringLiteral("Com Port"));
}

} // namespace kvx
