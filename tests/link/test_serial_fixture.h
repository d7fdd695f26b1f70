#pragma once
// A program folder, scripted boxes, an instant clock, serial timers and the real serial port on
// a simulated controller: what every serial-link test starts from. The serial timers tick only
// as the test ticks them, in step with the simulator (SteppedTicks), so that no time-out passes
// while the simulator's thread waits for the processor, however busy the machine.

#include "link/adapters/serial_port_qt.h"
#include "link/serial_timers.h"
#include "model/seams/interaction.h"
#include "model/settings_model.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"
#include "tools/kd900sim/simulator.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <functional>

namespace kvx::test {

// The serial port seam over a real port, counting what passes through it: the bytes written,
// the bytes read, and the bytes the port took in and threw away (what an open clears and a close
// drops), so that a test can tell whether all a device sent has reached the program.
class CountingPort final : public SerialPort {
public:
    explicit CountingPort(SerialPort& inner) : inner_(inner) {}
    bool open(const QString& path, QString* e) override {
        ++opens;
        dropBuffered();
        // An open starts without what came while the port was closed.
        const qint64 cleared = waitingBeforeOpen ? waitingBeforeOpen(path) : 0;
        const bool opened = inner_.open(path, e);
        if (opened) {
            bytesDropped += cleared;
            openedPath = path;
        }
        return opened;
    }
    void close() override {
        dropBuffered();
        inner_.close();
    }
    bool isOpen() const override { return inner_.isOpen(); }
    bool write(const QByteArray& b) override {
        written.append(b);
        const bool ok = inner_.write(b);
        if (ok) bytesWritten += b.size();
        return ok;
    }
    QByteArray readAll() override {
        QByteArray b = inner_.readAll();
        bytesRead += b.size();
        return b;
    }
    qint64 bytesAvailable() override { return inner_.bytesAvailable(); }
    bool waitForReadyRead(int ms) override { return inner_.waitForReadyRead(ms); }
    bool setDtr(bool on) override { return inner_.setDtr(on); }
    bool setRts(bool on) override { return inner_.setRts(on); }
    bool dtr() const override { return inner_.dtr(); }
    bool rts() const override { return inner_.rts(); }

    int opens = 0;
    QString openedPath; // the device of the last open that succeeded
    QList<QByteArray> written;
    qint64 bytesWritten = 0;
    qint64 bytesRead = 0;
    qint64 bytesDropped = 0;
    // Bytes waiting at the device at `path` that opening it will clear.
    std::function<qint64(const QString& path)> waitingBeforeOpen;

private:
    // What the port holds unread is lost when it closes.
    void dropBuffered() {
        if (inner_.isOpen()) bytesDropped += inner_.bytesAvailable();
    }
    SerialPort& inner_;
};

// A simulated controller and the port the program reaches it through, kept track of together:
// settle() waits until the controller has read and answered everything the program wrote, and
// all it sent has reached the program's end of the line.
//
// Every line the program sends must be a command of the controller: a line the simulator
// answers "-" because it is none (garbled, cut short, a lock line of another code) fails the
// test.
class LinkInStep {
public:
    // The longest the program's end waits for the simulator before the test counts it hung.
    static constexpr int HungMs = 120 * 1000;

    LinkInStep(kd900sim::Simulator& sim, CountingPort& port) : sim_(sim), port_(port) {
        port_.waitingBeforeOpen = [this](const QString& path) -> qint64 {
            if (path != sim_.devicePath()) return 0; // another device: nothing of the simulator's
            settle();
            return sim_.bytesWaitingAtDevice();
        };
    }
    ~LinkInStep() {
        port_.waitingBeforeOpen = {};
        for (const kd900sim::TranscriptEntry& e : sim_.transcript())
            QVERIFY2(e.command, qPrintable(QStringLiteral("the program sent \"%1\", which is no "
                                                          "command of the controller")
                                               .arg(QString::fromLatin1(e.line))));
    }
    LinkInStep(const LinkInStep&) = delete;
    LinkInStep& operator=(const LinkInStep&) = delete;

    kd900sim::Simulator& sim() { return sim_; }

    // Waits until the simulator has read and answered everything the program has written, and
    // everything it has sent (what is due by its clock) has reached the program's end of the
    // line: the port's buffer, or the device while the port is closed. True when it has; a
    // simulator that has not after HungMs fails the test.
    bool settle() {
        // A test whose program talks to another device has nothing to wait for here.
        if (!port_.openedPath.isEmpty() && port_.openedPath != sim_.devicePath()) return true;
        QDeadlineTimer hung(HungMs);
        bool idle = sim_.waitUntilIdle(port_.bytesWritten, HungMs);
        while (idle && sim_.isRunning() && !delivered()) {
            if (hung.hasExpired()) {
                idle = false;
                break;
            }
            QThread::msleep(1);
        }
        if (!idle)
            QTest::qFail("the simulated controller did not settle: hung", __FILE__, __LINE__);
        return idle;
    }

private:
    // All the simulator has sent has reached the program's end of the line, or that end holds
    // more than a whole answer or image line unread: the program reads it on its next pass, and
    // the rest follows as the line makes room (a burst is more than the line holds).
    bool delivered() {
        const qint64 unread =
            (port_.isOpen() ? port_.bytesAvailable() : 0) + sim_.bytesWaitingAtDevice();
        return unread >= WaitingEnough ||
               port_.bytesRead + port_.bytesDropped + unread >= sim_.bytesSent();
    }
    static constexpr qint64 WaitingEnough = 1024;

    kd900sim::Simulator& sim_;
    CountingPort& port_;
};

// A simulated controller and the real serial port to it, installed as the program's serial port
// for as long as it lives, the two kept in step (settle).
struct SimulatedController {
    kd900sim::Simulator sim;
    QtSerialPort realPort;
    CountingPort port{realPort};
    LinkInStep inStep{sim, port};

    SimulatedController() { setSerialPort(&port); }
    ~SimulatedController() {
        realPort.close();
        setSerialPort(nullptr);
    }
    SimulatedController(const SimulatedController&) = delete;
    SimulatedController& operator=(const SimulatedController&) = delete;

    bool settle() { return inStep.settle(); }
};

// kvx.ini maps COM1 to the simulator; M is in serial mode on COM1 with no serial delay.
// Serial timers tick only as a test ticks them (SteppedTicks below).
struct SimulatedLink : SimulatedController {
    TestHome home;
    ScriptedUi ui;
    ManualClock clock;
    SerialTimers timers{24 * 3600 * 1000};

    SimulatedLink() {
        writeBytes(home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM1=" + sim.devicePath().toUtf8() + "\r\n");
        M = SettingsModel{};
        M.ComPort = 1;
        M.SerialDelay = 0;
    }

    // The controller's lock code and terminator, as a download's lock line sends them.
    void accessCodes(const QString& lock, const QString& terminator) {
        sim.setAccessCodes(lock.toLatin1(), terminator.toLatin1());
    }
};

// The serial timers ticked by the test in step with the simulated controller, on a clock the
// test keeps: the timers tick once every yieldsPerTick yields of the program, and a tick is
// msPerTick of the controller's clock (held from now on). At every yield the controller first
// answers all it has been sent and all it sent reaches the program's end of the line
// (SimulatedLink::settle); then its clock moves on by its share of a tick and what that makes
// due is sent and delivered the same way; then the timers tick if their time has come. A tick
// thus never passes while the controller is still at work, however busy the machine: only its
// silence, and its own delays, count towards a time-out. The timers' own ticks are held off
// meanwhile.
class SteppedTicks {
public:
    // One tick per yield counts the passes of an exchange exactly. ForWholeImages leaves room
    // for a whole memory image, even sent in half lines (two passes a line), within the
    // whole-transfer limit of a dump (360 ticks).
    static constexpr int ForWholeImages = 50;

    SteppedTicks(LinkInStep& link, ScriptedUi& ui, int yieldsPerTick = 1, int msPerTick = 100)
        : link_(link), ui_(ui), interval_(serialTimers().intervalMs()) {
        serialTimers().setIntervalMs(Never);
        link_.sim().holdTime();
        ui_.onTime = [this, yieldsPerTick, msPerTick] {
            link_.settle();
            link_.sim().advanceTime(msPerTick / yieldsPerTick);
            link_.settle();
            if (++yields_ % yieldsPerTick == 0) {
                if (serialTimers().serialTimerEnabled()) {
                    serialTimers().KVXMainSerialTimer_Timer();
                    ++ticks;
                }
                if (serialTimers().serialTimer2Enabled()) {
                    serialTimers().KVXMainSerialTimer2_Timer();
                    ++ticks2;
                }
            }
            if (onYield) onYield();
        };
    }
    explicit SteppedTicks(SimulatedLink& link, int yieldsPerTick = 1, int msPerTick = 100)
        : SteppedTicks(link.inStep, link.ui, yieldsPerTick, msPerTick) {}
    ~SteppedTicks() {
        ui_.onTime = {};
        serialTimers().setIntervalMs(interval_);
    }
    SteppedTicks(const SteppedTicks&) = delete;
    SteppedTicks& operator=(const SteppedTicks&) = delete;

    int ticks = 0;
    int ticks2 = 0;
    // Called at the end of every yield.
    std::function<void()> onYield;

private:
    static constexpr int Never = 24 * 3600 * 1000;
    LinkInStep& link_;
    ScriptedUi& ui_;
    int interval_;
    int yields_ = 0;
};

} // namespace kvx::test
