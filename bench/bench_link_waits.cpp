// How soon the window acts on a press while an upload runs: a press (a call posted to the
// event loop from another thread) every 37 ms during a complete upload to a simulated
// controller that answers at once, and during a radio upload with a 100 ms key delay. Target:
// every press acted on within 100 ms. Baseline: the same presses with the event loop idle.

#include "link/upload.h"
#include "model/seams/clock.h"
#include "model/tables/init_ids.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/link/upload_fixture.h"
#include "tests/support/recording_audio.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace kvx;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Posts a press every 37 ms until stopped and records how long each waited to be acted on.
class Presser {
public:
    explicit Presser(QObject* target) : target_(target) {
        thread_ = std::thread([this] {
            while (!stop_) {
                const SteadyClock::time_point posted = SteadyClock::now();
                QMetaObject::invokeMethod(
                    target_,
                    [this, posted] {
                        const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                            SteadyClock::now() - posted);
                        std::lock_guard<std::mutex> lock(mutex_);
                        waitedMs_.push_back(waited.count() / 1000.0);
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(37));
            }
        });
    }
    ~Presser() { finish(); }
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        QCoreApplication::processEvents(); // the last press
    }
    std::vector<double> waited() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<double> w = waitedMs_;
        std::sort(w.begin(), w.end());
        return w;
    }

private:
    QObject* target_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<double> waitedMs_;
    std::thread thread_;
};

void report(const char* what, std::vector<double> w, const std::vector<double>& idle) {
    if (w.empty()) return;
    const double worst = w.back();
    const double median = w[w.size() / 2];
    const double idleWorst = idle.empty() ? 0 : idle.back();
    std::printf("%s: %zu presses, median %.1f ms, worst %.1f ms; idle loop worst %.1f ms; "
                "target worst <= 100 ms (%s)\n",
                what, w.size(), median, worst, idleWorst, worst <= 100 ? "met" : "NOT met");
}

} // namespace

class BenchLinkWaits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        InitVocabularyTable();
        InitCWCharTable();
    }

    void pressesDuringUploads() {
        QObject target;
        std::vector<double> idle;
        {
            Presser p(&target);
            const SteadyClock::time_point end = SteadyClock::now() + std::chrono::milliseconds(500);
            while (SteadyClock::now() < end)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            p.finish();
            idle = p.waited();
        }

        // Serial, a controller that answers at once, no serial delay; the real clock.
        {
            test::SimulatedLink link;
            setClock(nullptr);
            test::loadUploadDatabase(link.home);
            Presser p(&target);
            QCOMPARE(fSendUpdate(true), Success);
            p.finish();
            report("zero-delay serial upload", p.waited(), idle);
        }

        // By radio, every key after a 100 ms delay (the sound output records instantly).
        {
            test::TestHome home;
            test::ScriptedUi ui;
            test::FakePttPort ptt;
            test::RecordingAudio audio;
            M = SettingsModel{};
            test::loadUploadDatabase(home);
            M.ComPort = 0;
            M.DTMFComPort = 3;
            M.DTMFDigitDelay = 100;
            // A changes-only upload of the first port's timers: some sixty keys.
            M.HangTimeChanged[1] = M.TimeOutChanged[1] = true;
            Presser p(&target);
            fSendUpdate(false);
            p.finish();
            report("radio keys, 100 ms key delay", p.waited(), idle);
        }
    }
};

QTEST_GUILESS_MAIN(BenchLinkWaits)
#include "bench_link_waits.moc"
