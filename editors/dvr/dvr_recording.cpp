#include "editors/dvr/dvr_recording.h"

#include "link/dtmf.h"
#include "link/serial.h"
#include "link/tone.h"
#include "model/seams/clock.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/utilities.h"

#include <QScopedValueRollback>

namespace kvx {

namespace {

const QString EraseTrack = QStringLiteral("*7002");
const QString RecordTrack = QStringLiteral("*7001");
const QString CR = QStringLiteral("\r");
const QString FrameTitle = QStringLiteral("DVR Wave Record");

void playCommand(const QString& keys) {
    SendDigitsDTMF(keys);
    PlayDTMFDigit(M.Terminator);
}

} // namespace

void DVRRecording::DVRTrackSet_Click(int track) {
    if (track >= 1 && track <= 19) DVRTrack = track;
}

void DVRRecording::GetFile_Click() {
    FileChoice choice;
    choice.filter = QStringLiteral("Wav Files (*.wav) | *.wav");
    choice.title = QStringLiteral("Open Wav File");
    choice.fileMustExist = true;
    choice.pathMustExist = true;
    choice.hideReadOnly = true;
    const QString path = ui().chooseOpenFile(choice);
    if (!path.isEmpty()) WavFileName = path;
}

void DVRRecording::SendTo900_Click() {
    if (sending_) return;
    const QScopedValueRollback<bool> sending(sending_, true);
    // Without a file the controller would be left recording nothing: ask for one first.
    if (WavFileName.isEmpty()) {
        MsgBox(QStringLiteral("No Wav file has been chosen.\r\n\r\nPlease use 'Load Wav' to choose "
                              "the file to record into DVR track ") +
                   QString::number(DVRTrack),
               Buttons::OK, Icon::Exclamation, FrameTitle);
        return;
    }
    const QString track = QString::number(DVRTrack);
    if (M.ComPort != 0)
        sendSerial(track);
    else
        sendDTMF(track);
    M.CommError = false;
}

void DVRRecording::tellOutcome(bool played, const QString& track) const {
    if (played) {
        MsgBox(QStringLiteral("Wav File Upload Complete."), Buttons::OK, Icon::Information);
        return;
    }
    MsgBox(QStringLiteral("The Wav file could not be played:\r\n") + WavFileName +
               QStringLiteral("\r\n\r\nDVR track ") + track +
               QStringLiteral(" has not received it."),
           Buttons::OK, Icon::Exclamation, FrameTitle);
}

void DVRRecording::sendSerial(const QString& track) {
    OpenSerialPort();
    // A port that could not be opened has been reported; nothing can be recorded.
    if (!M.PortError) {
        SendStr(QStringLiteral("1") + EraseTrack + track + CR);
        M.LastCommand = EraseTrack + track + CR;
        CheckInput(M.LastCommand);
        if (!M.CommError) {
            SendStr(QStringLiteral("1") + RecordTrack + track + CR);
            SendStr(QStringLiteral("G"));
            const bool played = PlayWavFile(WavFileName);
            // The controller stops recording on "S" whether or not the file played.
            SendStr(QStringLiteral("S"));
            tellOutcome(played, track);
        }
    }
    if (serialPort().isOpen()) serialPort().close();
}

void DVRRecording::sendDTMF(const QString& track) {
    KeyTransmitter(true);
    // The PTT port could not be keyed (and the user has been told): nothing goes on the air.
    if (M.PortError) return;
    const ToneWatch commandTones;
    Sleep(500);
    SendUnlockCode(1);
    playCommand(EraseTrack + track);
    Sleep(500);
    playCommand(RecordTrack + track);
    // Unheard track commands leave the controller not recording: the file would go nowhere.
    const bool commandsHeard = !commandTones.refused();
    const bool played = commandsHeard && PlayWavFile(WavFileName);
    const ToneWatch lockTones;
    if (commandsHeard) SendLockCode();
    KeyTransmitter(false);
    // Told once the transmitter is off: a box waiting for the user must not hold it keyed. A
    // sound the server did not play whole is known only then.
    if (!commandsHeard || commandTones.refused()) {
        ShowSoundOutputFailure(QStringLiteral("MessageMacros"), QStringLiteral("SendTo900_Click"));
        return;
    }
    tellOutcome(played, track);
    if (lockTones.refused())
        ShowSoundOutputFailure(QStringLiteral("MessageMacros"), QStringLiteral("SendTo900_Click"));
}

} // namespace kvx
