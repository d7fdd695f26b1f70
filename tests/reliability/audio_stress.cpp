// The real sound path under load (`make stress-audio`, a few minutes; not part of `make test`):
// a keyed transmission of at least 1,000 DTMF keys played through QAudioSink into a null sink
// of a sound server this program starts for itself, while a busy loop runs on every core. The
// sink's monitor is recorded and checked: the Goertzel detector of the DTMF frequencies must
// hear every key in order, each as one burst of the tone's length, and the silence between
// two keys must be at least the gap that was set. A tone with silence in its middle (a cut)
// fails the run, and so does a run the sound output told as failed.
//
// KVX_STRESS_KEYS sets the number of keys (default 1000), KVX_STRESS_LOAD the number of busy
// loops (default: one per core); the loops are threads of this program and end with the run.

#include "link/adapters/audio_sink.h"
#include "link/dtmf.h"
#include "link/tone.h"
#include "model/settings_model.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/support/private_sound_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace kvx;

namespace {

constexpr int ToneMs = 100;

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 0)
                                       : QStringLiteral("?");
}

// A busy loop on each of `count` cores, threads of this program: they end with it, whatever
// happens.
class Load {
public:
    explicit Load(int count) {
        for (int i = 0; i < count; ++i)
            loops_.emplace_back([this] {
                unsigned long spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) ++spins;
                spun_ += spins;
            });
    }
    ~Load() { stop(); }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;
    int running() const { return int(loops_.size()); }
    void stop() {
        stop_ = true;
        for (std::thread& t : loops_) t.join();
        loops_.clear();
    }

private:
    std::atomic<bool> stop_ = false;
    std::atomic<unsigned long> spun_ = 0;
    std::vector<std::thread> loops_;
};

// Stretches of sound: runs of 2 ms windows none of which is silent.
struct Stretch {
    double startMs;
    double endMs;
};
std::vector<Stretch> soundStretches(const QList<float>& x, int rate) {
    const int w = rate / 500; // 2 ms
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    std::vector<Stretch> out;
    bool inSound = false;
    for (qsizetype at = 0; at + w <= x.size(); at += w) {
        float m = 0;
        for (int i = 0; i < w; ++i) m = std::max(m, std::fabs(x[at + i]));
        const bool sound = m > peak * 0.05f;
        const double ms = 1000.0 * double(at) / rate;
        if (sound && !inSound) out.push_back({ms, ms});
        if (sound) out.back().endMs = ms + 1000.0 * w / rate;
        inSound = sound;
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    test::PrivateSoundServer server; // before anything asks for an audio device
    QCoreApplication app(argc, argv);
    if (!server.ok()) {
        std::printf("audio_stress: no sound server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const int keyCount = envInt("KVX_STRESS_KEYS", 1000);
    const int loadCount = envInt("KVX_STRESS_LOAD", QThread::idealThreadCount());

    const char keyChars[] = "0123456789*#ABCD";
    std::mt19937 random(27);
    QString keys;
    for (int i = 0; i < keyCount; ++i) keys += QLatin1Char(keyChars[random() % 16]);

    M = SettingsModel{};
    M.ComPort = 0;
    M.DTMFComPort = 1;
    M.WhichSend = 1;
    M.DTMFDigitDelay = 0; // the shortest gap: MinimumKeyGapMs
    const int gapMs = MinimumKeyGapMs;

    test::MonitorRecorder recorder(test::PrivateSoundServer::monitor());
    if (!recorder.started()) {
        std::printf("audio_stress: the sink's monitor could not be recorded\n");
        return 1;
    }
    std::printf("audio_stress: %d keys in one keyed transmission, %d busy loops, load average "
                "%s before\n",
                keyCount, loadCount, qPrintable(loadAverage()));
    std::fflush(stdout);

    bool told = false;
    QString loadDuring;
    QElapsedTimer took;
    took.start();
    {
        Load load(loadCount);
        test::FakePttPort ptt;
        QtAudioOutput out(test::PrivateSoundServer::sinkId());
        setAudio(&out);
        const ToneWatch tones;
        KeyTransmitter(true);
        SendDigitsDTMF(keys);
        loadDuring = loadAverage();
        KeyTransmitter(false);
        told = tones.refused();
        setAudio(nullptr);
    }
    const double seconds = double(took.elapsed()) / 1000.0;
    QThread::msleep(300);
    const QList<float> x = test::samplesFromS16(recorder.stop());

    // The keys as the detector hears them.
    const QList<test::HeardKey> heard = test::decodeDtmf(x, 8000);
    const QString heardKeys = test::keysOf(heard);
    // Each tone one unbroken stretch of its length; the silence between them at least the gap.
    const std::vector<Stretch> stretches = soundStretches(x, 8000);
    std::vector<double> lengths, gaps;
    int cut = 0;
    for (size_t i = 0; i < stretches.size(); ++i) {
        const double length = stretches[i].endMs - stretches[i].startMs;
        lengths.push_back(length);
        if (length < ToneMs - 4 || length > ToneMs + 4) ++cut;
        if (i > 0) gaps.push_back(stretches[i].startMs - stretches[i - 1].endMs);
    }
    int shortGaps = 0;
    for (double g : gaps)
        if (g < gapMs - 4) ++shortGaps;

    std::printf("  played %d keys in %.1f s (load average %s during the run)\n", keyCount, seconds,
                qPrintable(loadDuring));
    std::printf("  detector heard %d keys, %s\n", int(heardKeys.size()),
                heardKeys == keys ? "all in order" : "NOT the keys played");
    std::printf("  tone stretches: %d, length min %.0f / median %.0f / max %.0f ms (tone %d ms)\n",
                int(stretches.size()), percentile(lengths, 0), percentile(lengths, 0.5),
                percentile(lengths, 1), ToneMs);
    std::printf("  gaps: min %.0f / median %.0f / max %.0f ms (set %d ms), %d shorter than set\n",
                percentile(gaps, 0), percentile(gaps, 0.5), percentile(gaps, 1), gapMs, shortGaps);
    std::printf("  cut tones: %d; transmission told as failed: %s\n", cut, told ? "yes" : "no");
    if (heardKeys != keys) {
        int at = 0;
        while (at < std::min(heardKeys.size(), keys.size()) && heardKeys[at] == keys[at]) ++at;
        std::printf("  first difference at key %d: played \"%s\", heard \"%s\"\n", at + 1,
                    qPrintable(keys.mid(std::max(0, at - 3), 8)),
                    qPrintable(heardKeys.mid(std::max(0, at - 3), 8)));
    }
    const bool ok = heardKeys == keys && cut == 0 && shortGaps == 0 &&
                    int(stretches.size()) == keyCount && !told;
    std::printf("audio_stress: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
