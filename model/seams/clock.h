#pragma once
// Wall time, a monotonic millisecond count and fixed waits. Tests install a manual clock
// whose sleeps advance time instantly.

#include <QDateTime>

namespace kvx {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;
    virtual qint64 monotonicMs() = 0;
    // A fixed wait, as the program has always made between link steps.
    virtual void sleepMs(int ms) = 0;
};

Clock& clock();
void setClock(Clock* implementation); // not owned; nullptr restores the system clock

// Shorthand for clock().sleepMs.
void Sleep(int ms);

} // namespace kvx
