#pragma once
// The main window's two serial timers. They only count: each tick of KVXMainSerialTimer adds
// one to M.SerialTimerTicks, each tick of KVXMainSerialTimer2 one to M.SerialTimer2Ticks.
// Ticks are delivered by the event loop, so they advance only while a long operation yields;
// that is what the link's time-outs count. Both are off until a link operation enables them.
//
// One instance serves the process: the main window makes it (its constructor installs it);
// tests make their own with a short interval. Without one, serialTimers() makes a 1000 ms
// instance on first use.

#include <QObject>
#include <QTimer>

namespace kvx {

class SerialTimers : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 1000;

    // Installs itself as the process's serial timers until destroyed.
    explicit SerialTimers(int intervalMs = DefaultIntervalMs, QObject* parent = nullptr);
    ~SerialTimers() override;

    void setIntervalMs(int ms);
    int intervalMs() const { return timer_.interval(); }

    // KVXMainSerialTimer.Enabled and KVXMainSerialTimer2.Enabled. Enabling a running timer
    // leaves it running.
    void setSerialTimerEnabled(bool on);
    void setSerialTimer2Enabled(bool on);
    bool serialTimerEnabled() const { return timer_.isActive(); }
    bool serialTimer2Enabled() const { return timer2_.isActive(); }

public Q_SLOTS:
    void KVXMainSerialTimer_Timer();
    void KVXMainSerialTimer2_Timer();

private:
    QTimer timer_;
    QTimer timer2_;
};

// The installed serial timers.
SerialTimers& serialTimers();

} // namespace kvx
