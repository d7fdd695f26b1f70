// The real sound path under load (`make stress-audio`, minutes; not part of `make test`): 1,000
// DTMF keys in keyed transmissions of 20 keys (as an upload's commands are), played through
// the sound server's client library into a null sink of a sound server this program starts for
// itself, while busy loops keep every core busy. The sink's monitor is recorded and every key
// played is looked for in it: heard whole (one unbroken tone of its length, the right key),
// cut (shorter, or in pieces) or missing. The keys the sound output reported (refused, or found
// later not played whole) are compared with that, and so is what was heard of a transmission
// after a key of it was cut or lost: nothing may be.
//
// Two settings. The normal one passes when every key was heard whole, with at least the set
// gap between keys, and the output reported nothing. KVX_STRESS_HEAVY=1 (run by `make
// stress-audio STRESS=heavy` beside a build) passes when every key missing or cut was one the
// output reported (none went unnoticed), no transmission went on after a cut and, unless the
// run is frozen now and then (KVX_STRESS_FREEZE=1, told by the script), no key heard whole was
// reported. Freezes shorter than the silence the output keeps queued (KVX_STRESS_FREEZE_MS, told
// by the script) must cost nothing: either setting passes as without them. KVX_STRESS_KEYS sets the
// number of keys (default 1000), KVX_STRESS_LOAD the number of busy loops (default: two per core);
// the loops are threads of this program and end with the run. The recorder asks for a latency of a
// second (KVX_STRESS_RECORDER_MS), so the sink takes sound in the blocks the program's stream asks
// for, as a sound card does when only the program plays.

#include "link/adapters/sound_output.h"
#include "link/dtmf.h"
#include "link/tone.h"
#include "model/settings_model.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/support/busy_load.h"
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
#include <optional>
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

// Between transmissions the run waits this long, and a silence of more than BoundaryMs in the
// recording is taken for the end of one: inside a transmission the gaps stay well below it (a
// freeze long enough to stretch one that far runs the sound server dry, and the transmission
// then plays nothing more).
constexpr int PauseMs = 1200;
constexpr double BoundaryMs = 800;

// Each key played as the recording has it: the played keys aligned with the stretches heard (a
// key matches a stretch of its own key or of none; keys with no stretch are missing, and
// stretches with no key are pieces of cut keys or noise). '|' stands between transmissions in
// the keys and for a long silence among the stretches, and the two are matched with each
// other, so that the keys of one transmission are not matched with what another played.
std::vector<Fate> fates(const QString& keys, const std::vector<Stretch>& heard) {
    const QChar bar = QLatin1Char('|');
    const size_t n = size_t(keys.size()), m = heard.size();
    const auto dropKey = [&](size_t i) { return keys[qsizetype(i)] == bar ? 1 : 2; };
    std::vector<std::vector<int>> cost(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = 1; i <= n; ++i) cost[i][0] = cost[i - 1][0] + dropKey(i - 1);
    for (size_t j = 1; j <= m; ++j) cost[0][j] = int(j);
    const auto matchCost = [&](size_t i, size_t j) {
        const Stretch& s = heard[j];
        const QChar k = keys[qsizetype(i)];
        if ((k == bar) != (s.key == bar)) return 1000;
        if (s.key == k) return s.key == bar || s.whole() ? 0 : 1;
        return s.key == QLatin1Char('?') ? 1 : 1000;
    };
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            cost[i][j] = std::min({cost[i - 1][j - 1] + matchCost(i - 1, j - 1),
                                   cost[i - 1][j] + dropKey(i - 1), cost[i][j - 1] + 1});
    std::vector<Fate> out(n, Fate::Missing);
    size_t i = n, j = m;
    // Of alignments that cost the same, the one that leaves the keys at the end of a
    // transmission unheard: a transmission cut short is heard from its start.
    while (i > 0 && j > 0) {
        if (cost[i][j] == cost[i - 1][j] + dropKey(i - 1)) {
            --i;
        } else if (cost[i][j] == cost[i - 1][j - 1] + matchCost(i - 1, j - 1)) {
            const Stretch& s = heard[j - 1];
            out[i - 1] = s.key == keys[qsizetype(i - 1)] && s.whole() ? Fate::Whole : Fate::Cut;
            --i, --j;
        } else {
            // A piece next to a key heard whole means that key came in pieces.
            if (i > 0 && out[i - 1] == Fate::Whole && heard[j - 1].key == keys[qsizetype(i - 1)])
                out[i - 1] = Fate::Cut;
            --j;
        }
    }
    return out;
}

// The stretches with a '|' wherever a long silence lies between two.
std::vector<Stretch> withBoundaries(const std::vector<Stretch>& heard) {
    std::vector<Stretch> out;
    for (size_t i = 0; i < heard.size(); ++i) {
        if (i > 0 && heard[i].startMs - heard[i - 1].endMs > BoundaryMs)
            out.push_back({heard[i - 1].endMs, heard[i].startMs, QLatin1Char('|')});
        out.push_back(heard[i]);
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
    const bool frozen = qEnvironmentVariableIntValue("KVX_STRESS_FREEZE") != 0;
    const int keyCount = envInt("KVX_STRESS_KEYS", 1000);
    const int loadCount = envInt("KVX_STRESS_LOAD", 2 * QThread::idealThreadCount());
    constexpr int PerTransmission = 20;

    const char keyChars[] = "0123456789*#ABCD";
    std::mt19937 random(27);
    QString keys; // the keys played, '|' between transmissions
    for (int i = 0; i < keyCount; ++i) {
        if (i > 0 && i % PerTransmission == 0) keys += QLatin1Char('|');
        keys += QLatin1Char(keyChars[random() % 16]);
    }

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
    const int freezeMs = envInt("KVX_STRESS_FREEZE_MS", 0);
    const QString freezes = freezeMs
                                ? QStringLiteral(", frozen for %1 ms now and then").arg(freezeMs)
                            : frozen ? QStringLiteral(", frozen now and then")
                                     : QString();
    std::printf("audio_stress: %d keys in transmissions of %d, %d busy loops (%s setting%s), "
                "load average %s before\n",
                keyCount, PerTransmission, loadCount, heavy ? "heavy" : "normal",
                qPrintable(freezes), qPrintable(test::loadAverage()));
    std::fflush(stdout);

    std::set<qint64> reported; // numbers of the sounds the output reported
    int stoppedFor[4] = {};    // transmissions that failed, by SoundFault
    QString loadDuring, priority;
    std::vector<double> keyMs;
    QElapsedTimer took;
    {
        test::BusyLoad load(loadCount);
        // The recorder must be taking sound under this load before the first key goes.
        if (!recorder.delivering()) {
            std::printf("audio_stress: the recorder delivers nothing under load\n");
            return 1;
        }
        took.start();
        test::FakePttPort ptt;
        SoundCardOutput out(test::PrivateSoundServer::sinkId());
        setAudio(&out);
        out.keepReady(true); // DTMF mode: keys may come at any moment
        QElapsedTimer key;
        // Each transmission's failure is told by the cause its box would give.
        std::optional<ToneWatch> transmission;
        const auto unkey = [&] {
            KeyTransmitter(false);
            if (transmission && transmission->refused()) ++stoppedFor[int(out.lastFault())];
            transmission.reset();
        };
        for (QChar k : keys) {
            if (k == QLatin1Char('|')) {
                unkey();
                QThread::msleep(PauseMs);
                continue;
            }
            if (!ptt.keyed()) {
                KeyTransmitter(true);
                transmission.emplace();
            }
            const int refusedBefore = RefusedTones();
            key.start();
            PlayDTMFDigit(QString(k));
            keyMs.push_back(double(key.nsecsElapsed()) / 1e6);
            if (RefusedTones() != refusedBefore) reported.insert(out.soundsGiven());
        }
        loadDuring = test::loadAverage();
        unkey();
        for (qint64 s = out.firstFoundCut(1); s != 0; s = out.firstFoundCut(s + 1))
            reported.insert(s);
        priority = out.priorityNote();
        setAudio(nullptr);
    }
    const double seconds = double(took.elapsed()) / 1000.0;
    // The last keys reach the file once the recorder's latency has passed.
    recorder.delivering(2 * recorderMs + 500);
    const QByteArray recording = recorder.stop();
    // KVX_STRESS_SAVE names a file to keep the recording in (16-bit mono, 8000 Hz), with the keys
    // played beside it (.keys); what was heard of them is printed too.
    if (const QString keep = qEnvironmentVariable("KVX_STRESS_SAVE"); !keep.isEmpty()) {
        QFile f(keep);
        if (f.open(QIODevice::WriteOnly)) f.write(recording);
        QFile k(keep + QStringLiteral(".keys"));
        if (k.open(QIODevice::WriteOnly)) k.write(keys.toLatin1());
    }
    const QList<float> x = test::samplesFromS16(recording);

    const std::vector<Stretch> stretches = soundStretches(x);
    const std::vector<Fate> fate = fates(keys, withBoundaries(stretches));
    if (qEnvironmentVariableIsSet("KVX_STRESS_SAVE")) {
        QString line;
        for (const Stretch& st : withBoundaries(stretches)) line += st.key;
        std::printf("  heard: %s\n  fates: ", qPrintable(line));
        for (qsizetype i = 0; i < keys.size(); ++i)
            std::printf("%c", keys[i] == QLatin1Char('|') ? '|' : "WCM"[int(fate[size_t(i)])]);
        std::printf("\n");
    }
    int missing = 0, cut = 0, unnoticed = 0, needless = 0, wentOn = 0, transmissions = 0;
    qint64 sound = 0;
    bool cutInThis = false, wentOnInThis = false;
    for (qsizetype i = 0; i <= keys.size(); ++i) {
        if (i == keys.size() || keys[i] == QLatin1Char('|')) {
            ++transmissions;
            if (wentOnInThis) ++wentOn;
            cutInThis = wentOnInThis = false;
            continue;
        }
        const Fate f = fate[size_t(i)];
        const bool told = reported.count(++sound) != 0;
        if (f == Fate::Missing) ++missing;
        if (f == Fate::Cut) ++cut;
        // After a key of the transmission was cut or lost, nothing more of it may be heard.
        if (cutInThis && f != Fate::Missing) wentOnInThis = true;
        if (f != Fate::Whole) cutInThis = true;
        if (f != Fate::Whole && !told) {
            if (unnoticed < 10)
                std::printf("  unnoticed: key %lld \"%c\" %s\n", sound, keys[i].toLatin1(),
                            f == Fate::Cut ? "cut" : "missing");
            ++unnoticed;
        }
        if (f == Fate::Whole && told) ++needless;
    }
    // Time on the air: from one key to the next inside a transmission.
    std::vector<double> lengths, gaps, periods;
    for (size_t i = 0; i < stretches.size(); ++i) {
        lengths.push_back(stretches[i].lengthMs());
        if (i == 0 || stretches[i].startMs - stretches[i - 1].endMs > BoundaryMs) continue;
        gaps.push_back(stretches[i].startMs - stretches[i - 1].endMs);
        periods.push_back(stretches[i].startMs - stretches[i - 1].startMs);
    }
    int shortGaps = 0;
    for (double g : gaps)
        if (g < gapMs - 4) ++shortGaps;

    std::printf("  played %d keys in %.1f s (load average %s during the run); output's "
                "thread: %s\n",
                keyCount, seconds, qPrintable(loadDuring), qPrintable(priority));
    std::printf("  time per key on the air: median %.0f / 90%% %.0f / max %.0f ms; a key's call "
                "in the program: median %.0f / max %.0f ms\n",
                percentile(periods, 0.5), percentile(periods, 0.9), percentile(periods, 1),
                percentile(keyMs, 0.5), percentile(keyMs, 1));
    std::printf("  tone stretches: %d, length min %.0f / median %.0f / max %.0f ms (tone %d ms)\n",
                int(stretches.size()), percentile(lengths, 0), percentile(lengths, 0.5),
                percentile(lengths, 1), ToneMs);
    std::printf("  gaps: min %.0f / median %.0f / 90%% %.0f / max %.0f ms (set %d ms), %d "
                "shorter than set\n",
                percentile(gaps, 0), percentile(gaps, 0.5), percentile(gaps, 0.9),
                percentile(gaps, 1), gapMs, shortGaps);
    std::printf("  keys: whole %d, cut %d, missing %d; reported %d, of them heard whole %d; "
                "missing or cut and not reported (unnoticed) %d\n",
                keyCount - cut - missing, cut, missing, int(reported.size()), needless, unnoticed);
    std::printf("  transmissions: %d, heard on after a cut %d; failed, by the cause the box gives: "
                "held up %d, sound server gone %d, no sound server %d, other %d\n",
                transmissions, wentOn, stoppedFor[int(SoundFault::HeldUp)],
                stoppedFor[int(SoundFault::ServerGone)], stoppedFor[int(SoundFault::NoServer)],
                stoppedFor[int(SoundFault::Unplayed)]);
    const bool ok =
        heavy ? unnoticed == 0 && wentOn == 0 && (frozen || needless == 0) && !stretches.empty()
              : missing == 0 && cut == 0 && reported.empty() && shortGaps == 0;
    std::printf("audio_stress: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
