/*
 * Builds a WAV image byte by byte in memory and hands playback to the audio seam. BuildWaveHeader
 * fills the fixed header and records the format in one file-wide variable; AppendToneSamples takes
 * rate, depth, channels and levels from there, sizes the buffer, completes the two size fields and
 * writes the samples. The two calls must run in that order on the same buffer, and a header built
 * for another buffer in between changes the format used.
 */
#include "link/wave.h"

#include "model/seams/audio.h"

#include <cmath>

namespace kvx {
namespace {

constexpr int HeaderSize = 44;

// The format the last header described; the sample writer follows it.
struct WaveFormat {
    qint32 sampleRate = 0;
    short bits = 0;
    short channelMode = 0;
    short channels = 0;
    short bytesPerSample = 0;
    double leftLevel = 0;
    double rightLevel = 0;
    double pi = 0;
};
WaveFormat format;

// The array type admits only four-character literals; the terminator is not copied, as chunk names
// have none.
void putText(QByteArray& b, int at, const char (&text)[5]) {
    for (int i = 0; i < 4; ++i) b[at + i] = text[i];
}

void putLong(QByteArray& b, int at, qint32 value) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(LongByte(value, i));
}

void putShort(QByteArray& b, int at, qint32 value) {
    b[at] = char(LongByte(value, 0));
    b[at + 1] = char(LongByte(value, 1));
}

// Halves go to the even neighbour (the default floating-point rounding mode).
qint64 roundHalfEven(double v) {
    return qint64(std::nearbyint(v));
}

} // namespace

// Shifts an unsigned copy, so no sign bits are drawn in: -2 gives 0xFE for byte 0 and 0xFF for
// byte 1.
unsigned char LongByte(qint32 value, int index) {
    const quint32 u = quint32(value);
    switch (index) {
    case 0:
        return u & 0xFF;
    case 1:
        return (u >> 8) & 0xFF;
    case 2:
        return (u >> 16) & 0xFF;
    case 3:
        return (u >> 24) & 0x7F;
    default:
        return 0;
    }
}

void BuildWaveHeader(QByteArray& buffer, qint32 sampleRate, short bitsPerSample, short channelMode,
                     double leftLevel, double rightLevel) {
    // Cleared first: a depth or mode not accepted below stays 0, which makes the data size 0 and
    // ends AppendToneSamples before its sample loop.
    format = {};
    format.sampleRate = sampleRate;
    format.channelMode = channelMode;
    format.leftLevel = leftLevel;
    format.rightLevel = rightLevel;
    format.pi = 4.0 * std::atan(1.0);

    buffer = QByteArray(HeaderSize, '\0');
    putText(buffer, 0, "RIFF");
    putText(buffer, 8, "WAVE");
    putText(buffer, 12, "fmt ");
    putLong(buffer, 16, 16);
    putShort(buffer, 20, 1);
    putText(buffer, 36, "data");

    if (channelMode == WaveMono) {
        format.channels = 1;
    } else if (channelMode >= WaveStereo && channelMode <= WaveRightOnly) {
        format.channels = 2;
    }
    putShort(buffer, 22, format.channels);
    putLong(buffer, 24, sampleRate);

    if (bitsPerSample == 8 || bitsPerSample == 16) {
        format.bits = bitsPerSample;
        format.bytesPerSample = short(bitsPerSample / 8);
    }
    putShort(buffer, 34, format.bits);
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 gives 2 * 2 * 44100 = 176400
    // and 4.
    putLong(buffer, 28, qint32(format.bytesPerSample) * format.channels * sampleRate);
    putShort(buffer, 32, format.channels * format.bytesPerSample);
}

void AppendToneSamples(QByteArray& buffer, std::span<ToneSpec> tones, double seconds) {
    const double twoPi = 2.0 * format.pi;
    // A full turn divided by the samples per cycle: 1000 Hz at 8000 samples a second is 8 samples,
    // a step of pi / 4.
    for (ToneSpec& t : tones) t.PhaseStep = twoPi / (double(format.sampleRate) / t.Frequency);

    // 0.5 s at 11025 is 5512.5, rounded to 5512 frames; in 16-bit stereo that makes 22048 data
    // bytes.
    const qint64 frames = roundHalfEven(seconds * format.sampleRate);
    const qint64 dataSize =
        roundHalfEven(double(format.channels) * double(frames) * format.bits / 8);
    buffer.resize(HeaderSize + dataSize);
    putLong(buffer, 40, qint32(dataSize));
    // The RIFF size leaves out the first 8 bytes of the image: 44 - 8 = 36 header bytes plus the
    // data.
    putLong(buffer, 4, qint32(dataSize + 36));
    if (dataSize == 0) return;

    // Taken after the resize, which can move the bytes.
    char* out = buffer.data() + HeaderSize;
    auto store = [&](qint32 sample) {
        *out++ = char(LongByte(sample, 0));
        if (format.bits == 16) *out++ = char(LongByte(sample, 1));
    };
    const double scale = format.bits == 8 ? 127 : 32767;
    const qint32 centre = format.bits == 8 ? 127 : 0;
    for (qint64 j = 0; j < frames; ++j) {
        double sumL = 0;
        double sumR = 0;
        for (const ToneSpec& t : tones) {
            const double s = std::sin(double(j) * t.PhaseStep);
            sumL += s * t.LeftAmplitude;
            sumR += s * t.RightAmplitude;
        }
        // Level times sum has to stay within -1..1, because store keeps only the low bytes. In 8
        // bits that range maps to 0..254 around 127.
        const qint32 l = qint32(std::floor(format.leftLevel * sumL * scale)) + centre;
        const qint32 r = qint32(std::floor(format.rightLevel * sumR * scale)) + centre;
        switch (format.channelMode) {
        case WaveMono:
            store(l);
            break;
        case WaveStereo:
            store(l);
            store(r);
            break;
        // The header declares two channels for the one-sided modes too, so each frame still needs
        // both samples.
        case WaveLeftOnly:
            store(l);
            store(0);
            break;
        case WaveRightOnly:
            store(0);
            store(r);
            break;
        default:
            return;
        }
    }
}

bool PlayWaveBuffer(const QByteArray& buffer) {
    return audio().playWav(buffer);
}

void StopSound() {
    audio().stop();
}

} // namespace kvx
