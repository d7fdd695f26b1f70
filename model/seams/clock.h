#pragma once
// Wall time, a monotonic millisecond count and fixed waits. Tests install a manual clock
// whose sleeps advance time instantly.

#include <QDateTime>

namespace kvx {

// Longest stretch a wait blocks the event loop: the system clock's sleep yields between
// slices of at most this length, so the windows answer during every fixed wait.
inline constexpr int WaitSliceMs = 20;

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;
    virtual qint64 monotonicMs() = 0;
    // A fixed wait, as the program has always made between link steps. The system clock
    // yields to the event loop once per WaitSliceMs slice (ceil(ms / WaitSliceMs) times) and
    // returns no sooner than ms after the call; a wait of 0 or less returns at once.
    virtual void sleepMs(int ms) = 0;
};

Clock& clock();
void setClock(Clock* implementation); // not owned; nullptr restores the system clock

// Shorthand for clock().sleepMs.
void Sleep(int ms);

} // namespace kvx
