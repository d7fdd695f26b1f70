#pragma once
// Two sine tones sounded together through the sound card, as every DTMF key and the
// courtesy-tone preview are played.

#include "model/seams/audio.h"
#include "model/seams/errors.h"

#include <QString>

namespace kvx {

// Every tone is 16-bit stereo at 8000 frames a second.
inline constexpr int ToneSampleRate = 8000;
inline constexpr int ToneBits = 16;
inline constexpr int ToneChannels = 2;

// Sounds both frequencies (Hz; 0 is sounded as 1 Hz) for the given time and returns when the
// sound has ended. A sound still playing is stopped first.
void PlayDualTone(int frequency1, int frequency2, double seconds);

// Keys may be asked for at any moment in DTMF mode and while something that plays them by hand
// is open (a KeysReadyHold, as the test pad keeps one): the sound output is then kept ready, so
// that the first key after a long silence is heard as soon as any. Called as the link mode is
// read or changed.
void UpdateKeysReady();

class KeysReadyHold {
public:
    KeysReadyHold();
    ~KeysReadyHold();
    KeysReadyHold(const KeysReadyHold&) = delete;
    KeysReadyHold& operator=(const KeysReadyHold&) = delete;
};

// How many tones the sound card has refused since the program started: a caller that must know
// whether its keys went on the air compares the count before and after.
int RefusedTones();

// Watches the sound output over a stretch of tones: refused() is true once any tone played
// since the watch began was refused, or found after it was played not to have been heard
// whole. Inside a keyed transmission that finding can come later than the tone: it is final
// once the transmitter has been unkeyed, or after refusedOnceHeard().
class ToneWatch {
public:
    ToneWatch();
    bool refused() const;
    // Waits until every tone played so far has been heard, then tells as refused() does.
    bool refusedOnceHeard() const;
    // The number of the first sound the watch covers (AudioOutput numbering).
    qint64 firstSound() const { return firstSound_; }
    // Throws SoundOutputError() when a tone was refused.
    void check() const;

private:
    int before_;
    qint64 firstSound_;
};

// What a refused tone stands for: the sound output did not play it, so nobody heard it.
KvxError SoundOutputError();

// The system error box for a sound output that refused to play, located at the object and
// procedure that played, with the advice for the cause the output saw last.
void ShowSoundOutputFailure(const QString& objectName, const QString& procedureName);

} // namespace kvx
