// How soon a DTMF key is heard after it is asked for, through the real sound path: from the
// call of PlayDTMFDigit (a press of the test pad, its wait before the key included) to the
// key's first sound in the recording of the sink's monitor, through the sound server's client
// library into a null sink of a sound server this benchmark starts for itself, while two busy
// loops run on every core. Single keys (the test pad with Tx not keyed, every one-shot sound)
// and keys pressed one by one with the transmitter keyed (the test pad with Tx held); beside
// them the first key of the run (pressed as the main window could first be reached, after the
// start window's 2 s) and the first after a minute's silence: a single key, and one pressed as
// soon as the transmitter is keyed (as an upload's first key goes). The figure includes the
// recorder's own delay (it asks for 20 ms), so it is the most the key can have taken. Target:
// at most 250 ms for every key. The recording must hold every key, or the benchmark fails.

#include "link/adapters/sound_output.h"
#include "link/dtmf.h"
#include "model/settings_model.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/support/busy_load.h"
#include "tests/support/private_sound_server.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace kvx;

namespace {

// Watches the recorder's file as it grows and tells when sound first comes after a moment.
class SoundWatch {
public:
    explicit SoundWatch(const QString& file) : file_(file) {
        watcher_ = std::thread([this] { watch(); });
    }
    ~SoundWatch() {
        stop_ = true;
        watcher_.join();
    }
    SoundWatch(const SoundWatch&) = delete;
    SoundWatch& operator=(const SoundWatch&) = delete;

    // From now on, the first sound seen is timed.
    void arm() {
        heardUs_ = 0;
        armedUs_ = MonotonicUs();
    }
    // Microseconds from arm() to the first sound seen after it; 0 when none within the time.
    qint64 waitHeard(int timeoutMs) {
        const qint64 until = MonotonicUs() + qint64(timeoutMs) * 1000;
        while (heardUs_ == 0 && MonotonicUs() < until) QThread::msleep(2);
        return heardUs_ ? heardUs_ - armedUs_ : 0;
    }

private:
    void watch() {
        QFile f(file_);
        qint64 at = 0;
        while (!stop_) {
            if (!f.isOpen()) f.open(QIODevice::ReadOnly);
            f.seek(at);
            const QByteArray more = f.read(1 << 20);
            const qint64 seenUs = MonotonicUs();
            for (qsizetype i = 0; i + 1 < more.size(); i += 2) {
                const qint16 v = qint16(quint8(more[i]) | (quint8(more[i + 1]) << 8));
                if (armedUs_ && !heardUs_ && std::abs(v) > 2000) heardUs_ = seenUs;
            }
            at += more.size() - more.size() % 2;
            QThread::msleep(1);
        }
    }

    const QString file_;
    std::atomic<bool> stop_ = false;
    std::atomic<qint64> armedUs_ = 0;
    std::atomic<qint64> heardUs_ = 0;
    std::thread watcher_;
};

struct Figures {
    std::vector<double> ms;
    void print(const char* what) const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        if (v.size() == 1)
            std::printf("  %-44s %6.1f ms   (target <= 250 ms)\n", what, v[0]);
        else
            std::printf("  %-44s median %6.1f ms, 90%% %6.1f ms, max %6.1f ms   (target <= 250 "
                        "ms)\n",
                        what, v[v.size() / 2], v[v.size() * 9 / 10], v.back());
    }
};

// The silence before the last two keys: longer than a minute.
constexpr int SilenceMs = 61000;

} // namespace

int main(int argc, char** argv) {
    test::PrivateSoundServer server; // before anything asks for an audio device
    QCoreApplication app(argc, argv);
    if (!server.ok()) {
        std::printf("bench_audio_keys: no sound server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QString keys = QStringLiteral("1234567890*#ABCD5");
    M = SettingsModel{};
    M.ComPort = 0;
    M.DTMFComPort = 1;
    M.WhichSend = 1;
    M.DTMFDigitDelay = 0; // the shortest wait before a key, MinimumKeyGapMs

    test::MonitorRecorder recorder(test::PrivateSoundServer::monitor());
    if (!recorder.started()) {
        std::printf("bench_audio_keys: the sink's monitor could not be recorded\n");
        return 1;
    }
    const int loops = 2 * QThread::idealThreadCount();
    std::printf("press to sound of a DTMF key (tone 100 ms, wait before it %d ms), %d busy "
                "loops, load average %s before:\n",
                MinimumKeyGapMs, loops, qPrintable(test::loadAverage()));
    Figures first, single, keyed, singleAfterSilence, keyedAfterSilence;
    QString note;
    {
        test::BusyLoad load(loops);
        SoundWatch watch(recorder.file());
        test::FakePttPort ptt;
        SoundCardOutput out(test::PrivateSoundServer::sinkId());
        setAudio(&out);
        out.keepReady(true); // DTMF mode: keys may come at any moment
        const auto press = [&](QChar k, Figures& into) {
            watch.arm();
            PlayDTMFDigit(QString(k));
            const qint64 us = watch.waitHeard(3000);
            into.ms.push_back(double(us ? us : 3000000) / 1000);
            QThread::msleep(400); // the user's next press
        };
        QThread::msleep(2000); // the start window
        for (int i = 0; i < keys.size(); ++i) press(keys[i], i == 0 ? first : single);
        KeyTransmitter(true);
        for (QChar k : keys) press(k, keyed);
        KeyTransmitter(false);
        std::printf("  (%d s of silence, twice)\n", SilenceMs / 1000);
        std::fflush(stdout);
        QThread::msleep(SilenceMs);
        press(QLatin1Char('7'), singleAfterSilence);
        QThread::msleep(SilenceMs);
        KeyTransmitter(true);
        press(QLatin1Char('9'), keyedAfterSilence);
        KeyTransmitter(false);
        note = out.priorityNote();
        setAudio(nullptr);
    }
    QThread::msleep(300);
    const QByteArray recorded = recorder.stop();
    const QString heard = test::keysOf(test::decodeDtmf(test::samplesFromS16(recorded), 8000));
    const QString played = keys + keys + QStringLiteral("79");
    first.print("first key, 2 s after start:");
    single.print("single key, keys 2 to the last:");
    keyed.print("key with Tx held:");
    singleAfterSilence.print("single key after a minute's silence:");
    keyedAfterSilence.print("key as Tx is keyed, after a minute's silence:");
    std::printf("  load average %s after; output's thread: %s\n", qPrintable(test::loadAverage()),
                qPrintable(note));
    if (heard != played) {
        std::printf("bench_audio_keys: the sink heard \"%s\", not \"%s\"\n", qPrintable(heard),
                    qPrintable(played));
        return 1;
    }
    std::printf("  the sink heard every key\n");
    return 0;
}
