#include "link/dtmf.h"

#include "link/ports.h"
#include "link/tone.h"
#include "model/seams/audio.h"
#include "model/seams/clock.h"
#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/text.h"

#include <QStringList>
#include <algorithm>

namespace kvx {
namespace {

// One audio stream per keyed transmission, so no tone start is lost to a starting stream.
bool soundSession = false;

void showPttPortError(const QString& firstLine, const QString& deviceLine) {
    const QString text = PortOpenFailureText(
        QStringLiteral("COM") + QString::number(M.DTMFComPort) + firstLine, deviceLine,
        QStringLiteral("2. You have configured KVX with the wrong DTMF port (Configure KVX --> Use "
                       "DTMF --> Com # For PTT)"));
    MsgBox(text, Buttons::OK, Icon::Exclamation, QStringLiteral("Com Port for PTT Port Error"));
}

void beginSoundSession() {
    if (soundSession) return;
    audio().beginSession();
    soundSession = true;
}

// The last tone must be on the air before the transmitter drops.
void endSoundSession() {
    if (!soundSession) return;
    soundSession = false;
    audio().endSession();
}

// Drops both lines and lets the port go; false when a line could not be dropped.
bool releasePort(SerialPort& port) {
    const bool dtrDropped = port.setDtr(false);
    const bool rtsDropped = port.setRts(false);
    port.close(); // closing drops the lines too, where the device can
    return dtrDropped && rtsDropped;
}

struct KeyTones {
    const char* key;
    const char* code; // the key code that also names it, or nullptr
    int low;
    int high;
};
constexpr KeyTones keyTable[] = {
    {"1", nullptr, 697, 1209}, {"2", nullptr, 697, 1336}, {"3", nullptr, 697, 1477},
    {"A", "13", 697, 1633},    {"4", nullptr, 770, 1209}, {"5", nullptr, 770, 1336},
    {"6", nullptr, 770, 1477}, {"B", "14", 770, 1633},    {"7", nullptr, 852, 1209},
    {"8", nullptr, 852, 1336}, {"9", nullptr, 852, 1477}, {"C", "15", 852, 1633},
    {"*", "11", 941, 1209},    {"0", nullptr, 941, 1336}, {"#", "12", 941, 1477},
    {"D", "16", 941, 1633},
};

void playKeys(const QString& keys) {
    for (QChar c : keys) PlayDTMFDigit(QString(c));
}

} // namespace

void KeyTransmitter(bool on) {
    SerialPort& port = serialPort();
    if (on) {
        // Keyed only when the port is open and both lines are as asked: a line that cannot be
        // raised keys nothing, and a transmission played unkeyed never reaches the controller.
        QString reason;
        const bool opened = port.isOpen() || port.open(ComPortDevicePath(M.DTMFComPort), &reason);
        const bool keyed = opened && port.setDtr(M.WhichSend == 1) && port.setRts(M.WhichSend != 1);
        if (!keyed) {
            endSoundSession();
            if (port.isOpen()) (void)releasePort(port);
            showPttPortError(
                QStringLiteral(" could not be opened to key the transmitter"),
                PortDeviceLine(M.DTMFComPort, reason, opened ? PortUse::Keying : PortUse::Open));
            M.PortError = true;
            return;
        }
        beginSoundSession();
    } else {
        endSoundSession();
        if (port.isOpen() && !releasePort(port)) {
            showPttPortError(QStringLiteral(" could not release the transmitter, which may "
                                            "still be transmitting"),
                             PortDeviceLine(M.DTMFComPort, QString(), PortUse::Keying));
            M.PortError = true;
            return;
        }
    }
    M.PortError = false;
}

bool DTMFTonePair(const QString& key, int* low, int* high) {
    for (const KeyTones& k : keyTable) {
        if (key == QLatin1String(k.key) || (k.code && key == QLatin1String(k.code))) {
            *low = k.low;
            *high = k.high;
            return true;
        }
    }
    return false;
}

void PlayDTMFDigit(const QString& key) {
    // A transmission the sound server ran dry in refuses its later keys at once.
    if (!audio().sessionCut()) Sleep(std::max(M.DTMFDigitDelay, MinimumKeyGapMs));
    int low = 0, high = 0;
    if (DTMFTonePair(key, &low, &high)) PlayDualTone(low, high, 0.1);
    DoEvents();
}

void SendDigitsDTMF(const QString& keys) {
    playKeys(AsciiUpper(keys));
}

void SendUnlockCode(const QString& port) {
    const auto p = AsciiDigitsValue(TrimBlanks(port));
    if (!p || *p < 1 || *p > 3)
        throw KvxError(err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    SendUnlockCode(int(*p));
}

void SendUnlockCode(int port) {
    const QString code = TrimBlanks(M.CurrentPortUnlock[port]);
    if (M.ComPort == 0) {
        playKeys(code);
        PlayDTMFDigit(M.Terminator);
    }
    DoEvents();
}

void SendLockCode() {
    playKeys(M.Lock);
    PlayDTMFDigit(M.Terminator);
}

} // namespace kvx
