#include "link/serial_timers.h"
#include "model/settings_model.h"

#include <QTest>
#include <QThread>

using namespace kvx;

// The longest a test waits for a tick that must come: never waited out when it comes, and long
// enough for the busiest machine.
constexpr int Patience = 60 * 1000;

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
        QTRY_VERIFY_WITH_TIMEOUT(M.SerialTimerTicks > 0, Patience); // the loop runs meanwhile
        QCOMPARE(M.SerialTimer2Ticks, 0);                           // the second timer is off

        timers.setSerialTimerEnabled(false);
        timers.setSerialTimer2Enabled(true);
        const int first = M.SerialTimerTicks;
        QTRY_VERIFY_WITH_TIMEOUT(M.SerialTimer2Ticks > 0, Patience);
        QCOMPARE(M.SerialTimerTicks, first);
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
