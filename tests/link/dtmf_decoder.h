#pragma once
// A DTMF receiver for tests: Goertzel filters on the eight key frequencies over short
// overlapping blocks, a key where one row and one column tone carry most of the energy, and a
// key press where the same key holds for several blocks. It hears audio the way a controller's
// decoder would, so it checks the synthesiser by its sound rather than by its bytes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cmath>

namespace kvx::test {

struct HeardKey {
    QChar key;
    double startS = 0; // seconds from the start of the audio
    double endS = 0;
};

// First channel of a 16-bit or 8-bit PCM WAV image as samples of -1..1; rate set on return.
inline QList<float> samplesFromWav(const QByteArray& wav, int* rate) {
    QList<float> out;
    if (wav.size() < 44) return out;
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    const int channels = u16(22);
    const int bits = u16(34);
    *rate = int(u32(24));
    const int frame = channels * bits / 8;
    const int dataSize = int(u32(40));
    if (frame <= 0) return out;
    for (int at = 44; at + frame <= 44 + dataSize && at + frame <= wav.size(); at += frame) {
        if (bits == 16)
            out.append(qFromLittleEndian<qint16>(wav.constData() + at) / 32768.0f);
        else
            out.append((quint8(wav[at]) - 127.5f) / 128.0f);
    }
    return out;
}

inline QList<float> samplesFromS16(const QByteArray& raw) {
    QList<float> out;
    out.reserve(raw.size() / 2);
    for (int at = 0; at + 2 <= raw.size(); at += 2)
        out.append(qFromLittleEndian<qint16>(raw.constData() + at) / 32768.0f);
    return out;
}

inline QList<HeardKey> decodeDtmf(const QList<float>& x, int rate) {
    static constexpr double rows[] = {697, 770, 852, 941};
    static constexpr double cols[] = {1209, 1336, 1477, 1633};
    static constexpr char keys[4][5] = {"123A", "456B", "789C", "*0#D"};
    const int n = rate / 40; // 25 ms: fine enough to separate the rows
    const int hop = n / 2;
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    const double floorEnergy = std::pow(peak * 0.05, 2) * n;

    auto power = [&](int at, double f) {
        const double c = 2 * std::cos(2 * M_PI * f / rate);
        double s1 = 0, s2 = 0;
        for (int i = 0; i < n; ++i) {
            const double s0 = x[at + i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    // Index of the strongest of four tones when it clearly stands out, else -1.
    auto strongest = [&](const double(&p)[4]) {
        int best = 0;
        for (int i = 1; i < 4; ++i)
            if (p[i] > p[best]) best = i;
        for (int i = 0; i < 4; ++i)
            if (i != best && p[i] * 4 > p[best]) return -1;
        return best;
    };

    QList<HeardKey> heard;
    QChar current;
    int runStart = 0, runLast = 0, runLength = 0;
    auto endRun = [&] {
        if (!current.isNull() && runLength >= 3)
            heard.append({current, double(runStart) / rate, double(runLast + n) / rate});
        current = QChar();
        runLength = 0;
    };
    for (int at = 0; at + n <= x.size(); at += hop) {
        double energy = 0;
        for (int i = 0; i < n; ++i) energy += double(x[at + i]) * x[at + i];
        QChar label;
        if (energy > floorEnergy && peak > 0) {
            double pr[4], pc[4];
            for (int i = 0; i < 4; ++i) {
                pr[i] = power(at, rows[i]);
                pc[i] = power(at, cols[i]);
            }
            const int r = strongest(pr), c = strongest(pc);
            // A pure tone of the block carries 2 * power / (n * energy) = 1.
            if (r >= 0 && c >= 0 && 2 * (pr[r] + pc[c]) / (n * energy) > 0.6)
                label = QLatin1Char(keys[r][c]);
        }
        if (label != current) {
            endRun();
            current = label;
            runStart = at;
        }
        if (!label.isNull()) {
            ++runLength;
            runLast = at;
        }
    }
    endRun();
    return heard;
}

inline QString keysOf(const QList<HeardKey>& heard) {
    QString s;
    for (const HeardKey& k : heard) s += k.key;
    return s;
}

// The keys of a series of one-key WAV images played with the given silence between them.
inline QString decodeImages(const QList<QByteArray>& images, double gapS = 0.05) {
    QList<float> all;
    int rate = 8000;
    for (const QByteArray& img : images) {
        all += samplesFromWav(img, &rate);
        all += QList<float>(int(gapS * rate), 0.0f);
    }
    return keysOf(decodeDtmf(all, rate));
}

} // namespace kvx::test
