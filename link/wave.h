#pragma once
// WAV images built in memory: a 44-byte RIFF/WAVE header followed by PCM frames of sine
// tones. The header must be built before samples are written: it sets the format that the
// sample writer reads.

#include <QByteArray>
#include <span>

namespace kvx {

// One sine component of a sound.
struct ToneSpec {
    double Frequency = 0;      // Hz
    double PhaseStep = 0;      // radians per sample, written by AppendToneSamples
    double LeftAmplitude = 0;  // weight in the left (or only) channel
    double RightAmplitude = 0; // weight in the right channel
};

// Channel modes of BuildWaveHeader.
inline constexpr short WaveMono = 0;
inline constexpr short WaveStereo = 1;
inline constexpr short WaveLeftOnly = 2;
inline constexpr short WaveRightOnly = 3;

// Replaces the buffer by a 44-byte header (sizes 0) and stores the format. Bits other than
// 8 and 16 and modes outside 0..3 leave their header fields 0.
void BuildWaveHeader(QByteArray& buffer, qint32 sampleRate, short bitsPerSample, short channelMode,
                     double leftLevel, double rightLevel);

// Sizes the buffer to header + data, writes the frames of the summed tones from phase 0 and
// both size fields. Writes PhaseStep of every tone.
void AppendToneSamples(QByteArray& buffer, std::span<ToneSpec> tones, double seconds);

// Byte `index` (0 = least significant) of the value; byte 3 without the sign bit.
unsigned char LongByte(qint32 value, int index);

// Plays the image synchronously through the sound card; true when the player accepted it.
bool PlayWaveBuffer(const QByteArray& buffer);
// Stops any sound the program is playing.
void StopSound();

} // namespace kvx
