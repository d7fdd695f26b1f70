#include "model/seams/clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace kvx {
namespace {

class SystemClock final : public Clock {
public:
    SystemClock() { started_.start(); }
    QDateTime now() override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() override { return started_.elapsed(); }
    void sleepMs(int ms) override {
        if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
    }

private:
    QElapsedTimer started_;
};

SystemClock systemClock;
Clock* current = &systemClock;

} // namespace

Clock& clock() { return *current; }
void setClock(Clock* implementation) { current = implementation ? implementation : &systemClock; }
void Sleep(int ms) { clock().sleepMs(ms); }

} // namespace kvx
