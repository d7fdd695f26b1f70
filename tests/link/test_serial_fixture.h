#pragma once
// A program folder, scripted boxes, an instant clock, fast serial timers and the real serial
// port on a simulated controller: what every serial-link test starts from.

#include "link/adapters/serial_port_qt.h"
#include "link/serial_timers.h"
#include "model/seams/interaction.h"
#include "model/settings_model.h"
#include "tests/support/forwarding_ui.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"
#include "tools/kd900sim/simulator.h"

#include <QTest>

namespace kvx::test {

// Delivers one tick of each enabled serial timer per yield, so a test counts ticks exactly.
// Installed over a ScriptedUi, whose boxes and answers it passes through.
class TickPerYield final : public ForwardingUi {
public:
    // The timers' own ticks are held off meanwhile, so the count is exact.
    explicit TickPerYield(ScriptedUi& inner)
        : ForwardingUi(inner), interval_(serialTimers().intervalMs()) {
        serialTimers().setIntervalMs(Never);
    }
    ~TickPerYield() override { serialTimers().setIntervalMs(interval_); }

    void yield() override {
        inner_.yield();
        if (serialTimers().serialTimerEnabled()) {
            serialTimers().KVXMainSerialTimer_Timer();
            ++ticks;
        }
        if (serialTimers().serialTimer2Enabled()) {
            serialTimers().KVXMainSerialTimer2_Timer();
            ++ticks2;
        }
        if (onYield) onYield();
    }

    int ticks = 0;
    int ticks2 = 0;
    std::function<void()> onYield;

private:
    static constexpr int Never = 24 * 3600 * 1000;
    int interval_;
};

// The serial port seam over a real port, counting what passes through it.
class CountingPort final : public SerialPort {
public:
    explicit CountingPort(SerialPort& inner) : inner_(inner) {}
    bool open(const QString& path, QString* e) override {
        ++opens;
        return inner_.open(path, e);
    }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    bool write(const QByteArray& b) override {
        written.append(b);
        return inner_.write(b);
    }
    QByteArray readAll() override { return inner_.readAll(); }
    qint64 bytesAvailable() override { return inner_.bytesAvailable(); }
    bool waitForReadyRead(int ms) override { return inner_.waitForReadyRead(ms); }
    bool setDtr(bool on) override { return inner_.setDtr(on); }
    bool setRts(bool on) override { return inner_.setRts(on); }
    bool dtr() const override { return inner_.dtr(); }
    bool rts() const override { return inner_.rts(); }

    int opens = 0;
    QList<QByteArray> written;

private:
    SerialPort& inner_;
};

// kvx.ini maps COM1 to the simulator; M is in serial mode on COM1 with no serial delay.
// Serial timers tick only when a test's TickPerYield delivers them, unless it asks for
// real ticks with timers.setIntervalMs.
struct SimulatedLink {
    TestHome home;
    ScriptedUi ui;
    ManualClock clock;
    SerialTimers timers{24 * 3600 * 1000};
    kd900sim::Simulator sim;
    QtSerialPort realPort;
    CountingPort port{realPort};

    SimulatedLink() {
        setSerialPort(&port);
        writeBytes(home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM1=" + sim.devicePath().toUtf8() + "\r\n");
        M = SettingsModel{};
        M.ComPort = 1;
        M.SerialDelay = 0;
    }
    ~SimulatedLink() {
        realPort.close();
        setSerialPort(nullptr);
    }
    SimulatedLink(const SimulatedLink&) = delete;
    SimulatedLink& operator=(const SimulatedLink&) = delete;
};

} // namespace kvx::test
