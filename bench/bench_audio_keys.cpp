// What a single DTMF key costs through the real sound path: PlayDTMFDigit outside a keyed
// transmission (the test pad with Tx not keyed, every one-shot sound), through QAudioSink into
// a null sink of a sound server this benchmark starts for itself. Figure: milliseconds per key
// from the second key on, beside the key's own length (its gap and its tone). Target: at most
// 250 ms. The recording of the sink must hold every key, or the benchmark fails.

#include "link/adapters/audio_sink.h"
#include "link/dtmf.h"
#include "model/settings_model.h"
#include "tests/link/dtmf_decoder.h"
#include "tests/support/private_sound_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kvx;

int main(int argc, char** argv) {
    test::PrivateSoundServer server; // before anything asks for an audio device
    QCoreApplication app(argc, argv);
    if (!server.ok()) {
        std::printf("bench_audio_keys: no sound server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QString keys = QStringLiteral("1234567890*#ABCD5");
    M = SettingsModel{};
    M.DTMFDigitDelay = 0; // the shortest gap between keys, MinimumKeyGapMs
    const int toneMs = 100;

    std::vector<double> ms;
    test::MonitorRecorder recorder(test::PrivateSoundServer::monitor());
    if (!recorder.started()) {
        std::printf("bench_audio_keys: the sink's monitor could not be recorded\n");
        return 1;
    }
    {
        QtAudioOutput out(test::PrivateSoundServer::sinkId());
        setAudio(&out);
        for (QChar k : keys) {
            QElapsedTimer t;
            t.start();
            PlayDTMFDigit(QString(k));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        setAudio(nullptr);
    }
    const QByteArray recorded = recorder.stop();
    const QString heard = test::keysOf(test::decodeDtmf(test::samplesFromS16(recorded), 8000));

    std::vector<double> later(ms.begin() + 1, ms.end());
    std::sort(later.begin(), later.end());
    double sum = 0;
    for (double v : later) sum += v;
    const double mean = sum / double(later.size());
    std::printf("single keys through the sound card (%d keys, tone %d ms + gap %d ms = %d ms):\n",
                int(ms.size()), toneMs, MinimumKeyGapMs, toneMs + MinimumKeyGapMs);
    std::printf("  first key          %8.1f ms\n", ms.front());
    std::printf("  keys 2..%-2d mean    %8.1f ms   (target <= 250 ms)\n", int(ms.size()), mean);
    std::printf("  keys 2..%-2d median  %8.1f ms, max %.1f ms\n", int(ms.size()),
                later[later.size() / 2], later.back());
    if (heard != keys) {
        std::printf("bench_audio_keys: the sink heard \"%s\", not \"%s\"\n", qPrintable(heard),
                    qPrintable(keys));
        return 1;
    }
    std::printf("  the sink heard every key: %s\n", qPrintable(heard));
    return 0;
}
