/*
 * Wall and monotonic time share one millisecond counter, so sleeps and advances move both equally.
 */
#pragma once
// A clock that tests drive: sleeps advance time instantly and are recorded.

#include "model/seams/clock.h"

#include <QList>

namespace kvx::test {

class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)))
        : now_(start) {
        setClock(this);
    }
    // Passes null instead of reinstating whichever clock was set before.
    ~ManualClock() override { setClock(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    QDateTime now() override { return now_.addMSecs(elapsed_); }
    qint64 monotonicMs() override { return elapsed_; }
    void sleepMs(int ms) override {
        // Zero and negative requests are recorded too, but don't move time.
        sleeps.append(ms);
        if (ms > 0) elapsed_ += ms;
    }
    void advance(qint64 ms) { elapsed_ += ms; }
    void set(const QDateTime& t) {
        now_ = t;
        // now() adds this to the base, so it must be zero to return t exactly.
        elapsed_ = 0;
    }

    QList<int> sleeps;

private:
    QDateTime now_;
    qint64 elapsed_ = 0;
};

} // namespace kvx::test
