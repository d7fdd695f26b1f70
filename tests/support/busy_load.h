#pragma once
// Busy loops on threads of the program, for the benchmark and the stress run of the sound path:
// they keep every core busy and end with their owner, whatever happens.

#include <QFile>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace kvx::test {

class BusyLoad {
public:
    explicit BusyLoad(int count) {
        for (int i = 0; i < count; ++i)
            loops_.emplace_back([this] {
                unsigned long spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) ++spins;
                spun_ += spins;
            });
    }
    ~BusyLoad() { stop(); }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;
    void stop() {
        stop_ = true;
        for (std::thread& t : loops_) t.join();
        loops_.clear();
    }

private:
    std::atomic<bool> stop_ = false;
    std::atomic<unsigned long> spun_ = 0;
    std::vector<std::thread> loops_;
};

// The one-minute load average, as /proc/loadavg has it.
inline QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 0)
                                       : QStringLiteral("?");
}

} // namespace kvx::test
