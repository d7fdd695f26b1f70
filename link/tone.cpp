#include "link/tone.h"

#include "link/wave.h"

namespace kvx {

namespace {
int refusedTones = 0;
}

void PlayDualTone(int frequency1, int frequency2, double seconds) {
    if (frequency1 == 0) frequency1 = 1;
    if (frequency2 == 0) frequency2 = 1;
    StopSound();
    ToneSpec tones[2];
    tones[0].Frequency = frequency1;
    tones[1].Frequency = frequency2;
    for (ToneSpec& t : tones) t.LeftAmplitude = t.RightAmplitude = 0.25;
    QByteArray buffer;
    BuildWaveHeader(buffer, 8000, 16, WaveStereo, 0.5, 0.5);
    AppendToneSamples(buffer, tones, seconds);
    if (!PlayWaveBuffer(buffer)) ++refusedTones; // the key stays silent
}

int RefusedTones() {
    return refusedTones;
}

} // namespace kvx
