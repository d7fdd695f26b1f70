/*
 * Supplies the clock, the conversions between time and bytes, and the WAV reader. pcmFromWav walks
 * the chunks of a RIFF image, remembers the format it meets and returns the data chunk that
 * follows it, so the format has to come first.
 */
#include "link/adapters/sound_server.h"

#include <QtEndian>

#include <chrono>

namespace kvx {

qint64 MonotonicUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 PcmFormat::bytesForUs(qint64 us) const {
    if (!isValid()) return 0;
    // Dividing before multiplying by the frame size keeps the result on a frame boundary: 20000 us
    // at 8000 Hz in 16-bit mono gives 160 frames, so 320 bytes.
    return us * sampleRate / 1000000 * bytesPerFrame();
}

qint64 PcmFormat::usForBytes(qint64 bytes) const {
    if (!isValid()) return 0;
    return bytes / bytesPerFrame() * 1000000 / sampleRate;
}

std::optional<PcmSound> pcmFromWav(const QByteArray& wav) {
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") return std::nullopt;
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    std::optional<PcmFormat> format;
    qsizetype at = 12;
    while (at + 8 <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= wav.size()) {
            const int tag = u16(body);
            PcmFormat f;
            f.channels = u16(body + 2);
            f.sampleRate = int(u32(body + 4));
            const int bits = u16(body + 14);
            if (tag != 1 || f.channels < 1 || f.sampleRate < 1) return std::nullopt;
            switch (bits) {
            case 8:
                f.sample = PcmFormat::UInt8;
                break;
            case 16:
                f.sample = PcmFormat::Int16;
                break;
            case 32:
                f.sample = PcmFormat::Int32;
                break;
            default:
                return std::nullopt;
            }
            format = f;
        } else if (id == "data" && format) {
            // A size that runs past the end of the image is cut to the bytes present.
            const qsizetype n = std::min<qsizetype>(size, wav.size() - body);
            const qsizetype frame = format->bytesPerFrame();
            return PcmSound{*format, wav.mid(body, n - n % frame)};
        }
        // RIFF pads a chunk of odd size by one byte: with size 5, the next header starts 14 bytes
        // on.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

} // namespace kvx
