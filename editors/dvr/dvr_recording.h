#pragma once
// Recording a sound file into one of the controller's DVR tracks 1 to 19: the track commands
// "*7002" and "*7001" with the track number go to the controller over the serial link (each
// line "1" + command + CR) or as DTMF keys with the transmitter keyed, then the file is played
// through the sound card into the controller; over the serial link "G" and "S" bracket it.
// Nothing of this is kept in the settings model.

#include <QString>

namespace kvx {

class DVRRecording {
public:
    // The chosen track, 1 after loading.
    int DVRTrack = 1;
    // Full path of the chosen sound file; "" until one is chosen.
    QString WavFileName;

    void DVRTrackSet_Click(int track);
    // Asks for the file; a cancelled choice keeps the earlier one.
    void GetFile_Click();
    // Records the chosen file into the chosen track. Every outcome is told: the link's own
    // boxes for a port or controller failure, a box when no file is chosen, the file could
    // not be played or the sound output refused the track commands (then the file is not
    // played), "Wav File Upload Complete." when it was recorded.
    void SendTo900_Click();

private:
    void sendSerial(const QString& track);
    void sendDTMF(const QString& track);
    // "Wav File Upload Complete." when the file was played, else why the track lacks it.
    void tellOutcome(bool played, const QString& track) const;

    bool sending_ = false; // a press while a recording goes out starts no other
};

} // namespace kvx
