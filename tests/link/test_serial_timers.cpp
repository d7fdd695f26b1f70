#include "link/serial_timers.h"
#include "model/settings_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

using namespace kvx;

namespace {
void runEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
} // namespace

class TestSerialTimers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticksOnlyWhileTheLoopYields() {
        SerialTimers timers(5);
        M.SerialTimerTicks = 0;
        M.SerialTimer2Ticks = 0;
        timers.setSerialTimerEnabled(true);
        QThread::msleep(40); // a blocking wait: no tick can be delivered
        QCOMPARE(M.SerialTimerTicks, 0);
        runEventsFor(60);
        QVERIFY(M.SerialTimerTicks > 0);
        QCOMPARE(M.SerialTimer2Ticks, 0); // the second timer is off

        timers.setSerialTimerEnabled(false);
        timers.setSerialTimer2Enabled(true);
        const int first = M.SerialTimerTicks;
        runEventsFor(60);
        QCOMPARE(M.SerialTimerTicks, first);
        QVERIFY(M.SerialTimer2Ticks > 0);
        timers.setSerialTimer2Enabled(false);
        QVERIFY(!timers.serialTimerEnabled() && !timers.serialTimer2Enabled());
    }

    void theLatestInstanceServesTheProcess() {
        SerialTimers& fallback = serialTimers();
        QCOMPARE(fallback.intervalMs(), 1000);
        {
            SerialTimers mine(7);
            QCOMPARE(&serialTimers(), &mine);
            mine.setIntervalMs(3);
            QCOMPARE(serialTimers().intervalMs(), 3);
        }
        QCOMPARE(&serialTimers(), &fallback);
    }
};

QTEST_GUILESS_MAIN(TestSerialTimers)
#include "test_serial_timers.moc"
