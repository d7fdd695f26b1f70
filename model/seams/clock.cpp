#include "model/seams/clock.h"

#include "model/seams/interaction.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace kvx {
namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { started_.start(); }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() override { return started_.elapsed(); }
    void sleepMs(int ms) override {
        if (ms <= 0) return;
        // Slice i ends i slices after the start, the last one at the end of the wait. A yield
        // that ran long (a box the user answered) shortens the slices after it rather than
        // lengthening the wait, and every slice yields, however busy the machine.
        constexpr qint64 NsPerMs = 1000000;
        const qint64 start = started_.nsecsElapsed();
        const int slices = (ms + WaitSliceMs - 1) / WaitSliceMs;
        for (int i = 1; i <= slices; ++i) {
            const qint64 sliceEnd = start + std::min<qint64>(qint64(i) * WaitSliceMs, ms) * NsPerMs;
            const qint64 left = sliceEnd - started_.nsecsElapsed();
            if (left > 0) QThread::usleep(static_cast<unsigned long>((left + 999) / 1000));
            DoEvents();
        }
    }

private:
    QElapsedTimer started_;
};

SystemClock systemClock;
Clock* current = &systemClock;

} // namespace

Clock& clock() {
    return *current;
}
void setClock(Clock* implementation) {
    current = implementation ? implementation : &systemClock;
}
void Sleep(int ms) {
    clock().sleepMs(ms);
}

} // namespace kvx
