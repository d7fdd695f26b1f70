/*
 * Counts ticks for the time-outs of link operations, in two independent counters kept in M. A wait
 * such as CheckInput zeroes its counter, enables the timer, yields to the event loop and compares
 * the count. The instance constructed last is the one serialTimers() hands out.
 */
#include "link/serial_timers.h"

#include "model/settings_model.h"

namespace kvx {

namespace {
SerialTimers* installed = nullptr;
} // namespace

SerialTimers::SerialTimers(int intervalMs, QObject* parent) : QObject(parent) {
    timer_.setInterval(intervalMs);
    timer2_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &SerialTimers::KVXMainSerialTimer_Timer);
    connect(&timer2_, &QTimer::timeout, this, &SerialTimers::KVXMainSerialTimer2_Timer);
    installed = this;
}

SerialTimers::~SerialTimers() {
    // A newer instance may have taken over since; it must stay installed when this one goes.
    if (installed == this) installed = nullptr;
}

void SerialTimers::setIntervalMs(int ms) {
    timer_.setInterval(ms);
    timer2_.setInterval(ms);
}

// Calling start() on a running QTimer would begin its interval anew and put off the next tick.
void SerialTimers::setSerialTimerEnabled(bool on) {
    if (!on)
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

void SerialTimers::setSerialTimer2Enabled(bool on) {
    if (!on)
        timer2_.stop();
    else if (!timer2_.isActive())
        timer2_.start();
}

void SerialTimers::KVXMainSerialTimer_Timer() {
    ++M.SerialTimerTicks;
}

void SerialTimers::KVXMainSerialTimer2_Timer() {
    ++M.SerialTimer2Ticks;
}

SerialTimers& serialTimers() {
    if (!installed) {
        // Kept for the rest of the run, like the main window's own pair.
        static SerialTimers* const fallback = new SerialTimers();
        installed = fallback;
    }
    return *installed;
}

} // namespace kvx
