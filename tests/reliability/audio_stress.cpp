// The real sound path under load (`make stress-audio`, minutes; not part of `make test`): a keyed
// transmission of at least 1,000 DTMF keys played through QAudioSink into a null sink of a
// sound server this program starts for itself, while busy loops keep every core busy. The
// sink's monitor is recorded and every key played is looked for in it: heard whole (one
// unbroken tone of its length, the right key), cut (shorter, or in pieces) or missing. The
// keys the sound output reported (refused at once, or found later not played whole) are
// compared with that.
//
// Two settings. The normal one passes when every key was heard whole, with at least the set
// gap between keys, and the output reported nothing. KVX_STRESS_HEAVY=1 (run by `make
// stress-audio STRESS=heavy` beside a build) passes when every key missing or cut was one the
// output reported: none went unnoticed. KVX_STRESS_KEYS sets the number of keys (default
// 1000), KVX_STRESS_LOAD the number of busy loops (default: two per core); the loops are
// threads of this program and end with the run. The recorder asks for a latency of a second
// (KVX_STRESS_RECORDER_MS), so the sink takes sound in the blocks the program's stream asks
// for, as a sound card does when only the program plays.

#include "link/adapters/sound_output.h"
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
#include <set>
#include <thread>
#include <vector>

using namespace kvx;

namespace {

constexpr int ToneMs = 100;
constexpr int Rate = 8000;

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

// A stretch of sound: a run of 2 ms windows none of which is silent, and the key heard in it
// ('?' when none).
struct Stretch {
    double startMs;
    double endMs;
    QChar key;
    double lengthMs() const { return endMs - startMs; }
    bool whole() const { return std::fabs(lengthMs() - ToneMs) <= 4; }
};

std::vector<Stretch> soundStretches(const QList<float>& x) {
    const int w = Rate / 500; // 2 ms
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    std::vector<Stretch> out;
    bool inSound = false;
    for (qsizetype at = 0; at + w <= x.size(); at += w) {
        float m = 0;
        for (int i = 0; i < w; ++i) m = std::max(m, std::fabs(x[at + i]));
        const bool sound = m > peak * 0.05f;
        const double ms = 1000.0 * double(at) / Rate;
        if (sound && !inSound) out.push_back({ms, ms, QLatin1Char('?')});
        if (sound) out.back().endMs = ms + 1000.0 * w / Rate;
        inSound = sound;
    }
    // The key of each stretch: the longest one the detector hears in it.
    for (Stretch& s : out) {
        const qsizetype from = qsizetype(s.startMs * Rate / 1000) - Rate / 100;
        const qsizetype to = qsizetype(s.endMs * Rate / 1000) + Rate / 100;
        const QList<float> part = x.mid(std::max<qsizetype>(from, 0), to - from);
        double longest = 0;
        for (const test::HeardKey& k : test::decodeDtmf(part, Rate))
            if (k.endS - k.startS > longest) {
                longest = k.endS - k.startS;
                s.key = k.key;
            }
    }
    return out;
}

enum class Fate { Whole, Cut, Missing };

// Each key played as the recording has it: the played keys aligned with the stretches heard
// (a key matches a stretch of its own key or of none; keys with no stretch are missing, and
// stretches with no key are pieces of cut keys or noise).
std::vector<Fate> fates(const QString& keys, const std::vector<Stretch>& heard) {
    const size_t n = size_t(keys.size()), m = heard.size();
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = 1; i <= n; ++i) cost[i][0] = int(i) * 2;
    for (size_t j = 1; j <= m; ++j) cost[0][j] = int(j);
    const auto matchCost = [&](size_t i, size_t j) {
        const Stretch& s = heard[j];
        if (s.key == keys[qsizetype(i)]) return s.whole() ? 0 : 1;
        return s.key == QLatin1Char('?') ? 1 : 1000;
    };
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            cost[i][j] = std::min({cost[i - 1][j - 1] + matchCost(i - 1, j - 1), cost[i - 1][j] + 2,
                                   cost[i][j - 1] + 1});
    std::vector<Fate> out(n, Fate::Missing);
    size_t i = n, j = m;
    while (i > 0 && j > 0) {
        if (cost[i][j] == cost[i - 1][j - 1] + matchCost(i - 1, j - 1)) {
            const Stretch& s = heard[j - 1];
            out[i - 1] = s.key == keys[qsizetype(i - 1)] && s.whole() ? Fate::Whole : Fate::Cut;
            --i, --j;
        } else if (cost[i][j] == cost[i - 1][j] + 2) {
            --i;
        } else {
            // A piece next to a key heard whole means that key came in pieces.
            if (i > 0 && out[i - 1] == Fate::Whole && heard[j - 1].key == keys[qsizetype(i - 1)])
                out[i - 1] = Fate::Cut;
            --j;
        }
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
    const bool heavy = qEnvironmentVariableIntValue("KVX_STRESS_HEAVY") != 0;
    const int keyCount = envInt("KVX_STRESS_KEYS", 1000);
    const int loadCount = envInt("KVX_STRESS_LOAD", 2 * QThread::idealThreadCount());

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

    const int recorderMs = envInt("KVX_STRESS_RECORDER_MS", 1000);
    test::MonitorRecorder recorder(test::PrivateSoundServer::monitor(), recorderMs);
    if (!recorder.started()) {
        std::printf("audio_stress: the sink's monitor could not be recorded\n");
        return 1;
    }
    std::printf("audio_stress: %d keys in one keyed transmission, %d busy loops (%s setting), "
                "load average %s before\n",
                keyCount, loadCount, heavy ? "heavy" : "normal", qPrintable(loadAverage()));
    std::fflush(stdout);

    std::set<qint64> reported; // numbers of the sounds the output reported
    QString loadDuring, priority;
    std::vector<double> keyMs;
    QElapsedTimer took;
    {
        Load load(loadCount);
        // The recorder must be taking sound under this load before the first key goes.
        if (!recorder.delivering()) {
            std::printf("audio_stress: the recorder delivers nothing under load\n");
            return 1;
        }
        took.start();
        test::FakePttPort ptt;
        SoundCardOutput out(test::PrivateSoundServer::sinkId());
        setAudio(&out);
        KeyTransmitter(true);
        QElapsedTimer key;
        for (QChar k : keys) {
            const int refusedBefore = RefusedTones();
            key.start();
            PlayDTMFDigit(QString(k));
            keyMs.push_back(double(key.nsecsElapsed()) / 1e6);
            if (RefusedTones() != refusedBefore) reported.insert(out.soundsGiven());
        }
        loadDuring = loadAverage();
        KeyTransmitter(false);
        for (qint64 s = out.firstFoundCut(1); s != 0; s = out.firstFoundCut(s + 1))
            reported.insert(s);
        priority = out.priorityNote();
        setAudio(nullptr);
    }
    const double seconds = double(took.elapsed()) / 1000.0;
    // The last keys reach the file once the recorder's latency has passed.
    recorder.delivering(2 * recorderMs + 500);
    const QList<float> x = test::samplesFromS16(recorder.stop());

    const std::vector<Stretch> stretches = soundStretches(x);
    const std::vector<Fate> fate = fates(keys, stretches);
    int missing = 0, cut = 0, unnoticed = 0, needless = 0;
    for (int i = 0; i < keyCount; ++i) {
        const bool told = reported.count(i + 1) != 0;
        if (fate[size_t(i)] == Fate::Missing) ++missing;
        if (fate[size_t(i)] == Fate::Cut) ++cut;
        if (fate[size_t(i)] != Fate::Whole && !told) {
            if (unnoticed < 10)
                std::printf("  unnoticed: key %d \"%c\" %s\n", i + 1, keys[i].toLatin1(),
                            fate[size_t(i)] == Fate::Cut ? "cut" : "missing");
            ++unnoticed;
        }
        if (fate[size_t(i)] == Fate::Whole && told) ++needless;
    }
    std::vector<double> lengths, gaps, periods;
    for (size_t i = 0; i < stretches.size(); ++i) {
        lengths.push_back(stretches[i].lengthMs());
        if (i == 0) continue;
        gaps.push_back(stretches[i].startMs - stretches[i - 1].endMs);
        periods.push_back(stretches[i].startMs - stretches[i - 1].startMs);
    }
    int shortGaps = 0;
    for (double g : gaps)
        if (g < gapMs - 4) ++shortGaps;

    std::printf("  played %d keys in %.1f s (load average %s during the run); output's "
                "threads: %s\n",
                keyCount, seconds, qPrintable(loadDuring), qPrintable(priority));
    std::printf("  time per key on the air: median %.0f / 90%% %.0f / max %.0f ms (%.0f ms a key "
                "from keying to unkeying); a key's call in the program: median %.0f / max %.0f "
                "ms\n",
                percentile(periods, 0.5), percentile(periods, 0.9), percentile(periods, 1),
                1000 * seconds / keyCount, percentile(keyMs, 0.5), percentile(keyMs, 1));
    std::printf("  tone stretches: %d, length min %.0f / median %.0f / max %.0f ms (tone %d ms)\n",
                int(stretches.size()), percentile(lengths, 0), percentile(lengths, 0.5),
                percentile(lengths, 1), ToneMs);
    std::printf("  gaps: min %.0f / median %.0f / 90%% %.0f / max %.0f ms (set %d ms), %d "
                "shorter than set\n",
                percentile(gaps, 0), percentile(gaps, 0.5), percentile(gaps, 0.9),
                percentile(gaps, 1), gapMs, shortGaps);
    std::printf("  keys heard whole %d, cut %d, missing %d; reported by the output %d (of them "
                "heard whole %d); missing or cut and not reported: %d\n",
                keyCount - cut - missing, cut, missing, int(reported.size()), needless, unnoticed);
    const bool ok = heavy ? unnoticed == 0 && !stretches.empty()
                          : missing == 0 && cut == 0 && reported.empty() && shortGaps == 0;
    std::printf("audio_stress: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
