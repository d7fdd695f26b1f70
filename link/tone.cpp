/*
 * Plays two tones at once and keeps account of sounds that were not heard. PlayDualTone builds the
 * wave in memory and only counts a refusal, so a caller makes a ToneWatch before its tones and
 * asks it afterwards. The watch joins two findings: that count, for tones refused at once, and the
 * audio output's own record, for sounds found cut later. ShowSoundOutputFailure words the last
 * cause for the user.
 */
#include "link/tone.h"

#include "link/wave.h"
#include "model/seams/audio.h"
#include "model/settings_model.h"
#include "model/system_error.h"

namespace kvx {

namespace {
int refusedTones = 0;
// A count and not a flag, as holds may overlap: when one of two ends, 1 is left and the output
// stays ready.
int keysReadyHolds = 0;
} // namespace

void UpdateKeysReady() {
    audio().keepReady(M.ComPort == 0 || keysReadyHolds > 0);
}

KeysReadyHold::KeysReadyHold() {
    ++keysReadyHolds;
    UpdateKeysReady();
}

KeysReadyHold::~KeysReadyHold() {
    --keysReadyHolds;
    UpdateKeysReady();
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
    BuildWaveHeader(buffer, ToneSampleRate, ToneBits, WaveStereo, 0.5, 0.5);
    AppendToneSamples(buffer, tones, seconds);
    if (!PlayWaveBuffer(buffer)) ++refusedTones; // the key stays silent
}

int RefusedTones() {
    return refusedTones;
}

// Sounds are numbered on from those already given: after 12 sounds the watch starts at 13, so a
// cut found late in an earlier sound is not charged to it.
ToneWatch::ToneWatch() : before_(RefusedTones()), firstSound_(audio().soundsGiven() + 1) {}

bool ToneWatch::refused() const {
    return RefusedTones() != before_ || audio().firstFoundCut(firstSound_) != 0;
}

bool ToneWatch::refusedOnceHeard() const {
    audio().settle();
    return refused();
}

void ToneWatch::check() const {
    if (refused()) throw SoundOutputError();
}

KvxError SoundOutputError() {
    return KvxError(err::DeviceIO,
                    QStringLiteral("Device I/O error: the sound output did not play the tones"));
}

namespace {

// What the user can do about sounds not played for that cause.
QString soundOutputAdvice(SoundFault cause) {
    switch (cause) {
    case SoundFault::HeldUp:
        return QStringLiteral("The program was held up while it played the tones, so the "
                              "transmission was stopped. Try again; if it happens again, close "
                              "other busy programs first.");
    case SoundFault::ServerGone:
        return QStringLiteral("The sound server went away while the program used it. Try again "
                              "once it runs again.");
    case SoundFault::NoServer:
        return QStringLiteral("No sound server was found. Start the computer's sound server "
                              "(PulseAudio or PipeWire), then try again.");
    // This cause has no advice of its own and gets the general text below.
    case SoundFault::Unplayed:
        break;
    }
    return QStringLiteral("Check that the computer's sound output is connected, switched on and "
                          "not held by another program, then try again.");
}

} // namespace

void ShowSoundOutputFailure(const QString& objectName, const QString& procedureName) {
    ShowSystemError(SoundOutputError(), objectName, procedureName, {},
                    soundOutputAdvice(audio().lastFault()));
}

} // namespace kvx
