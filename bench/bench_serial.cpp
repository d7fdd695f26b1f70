// Command lines per second through SendStr + CheckInput against a simulated controller that
// answers at once, with no serial delay. Baseline: the bare round trip of one line and its
// "+" through the same port, without the transport around it.

#include "link/adapters/serial_port_qt.h"
#include "link/serial.h"
#include "link/serial_timers.h"
#include "model/settings_model.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"
#include "tools/kd900sim/simulator.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

using namespace kvx;

class BenchSerial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesPerSecond() {
        test::TestHome home;
        test::ScriptedUi ui;
        SerialTimers timers;
        kd900sim::Simulator sim;
        QtSerialPort port;
        setSerialPort(&port);
        // The ini entry ties COM1 to the simulator's device path and has to exist before
        // OpenSerialPort runs, since M.ComPort = 1 selects a port by number and not by path.
        test::writeBytes(home.file(QStringLiteral("kvx.ini")),
                         "[Ports]\r\nCOM1=" + sim.devicePath().toUtf8() + "\r\n");
        M.ComPort = 1;
        M.SerialDelay = 0;
        OpenSerialPort();
        QVERIFY(!M.PortError);

        constexpr int Lines = 2000;
        const QString line = QStringLiteral("1*1001123");
        QElapsedTimer t;

        t.start();
        for (int i = 0; i < Lines; ++i) {
            port.write(line.toLatin1() + '\r');
            // A timeout only starts another wait, so this loop ends when bytes arrive and not
            // after a second.
            while (!port.waitForReadyRead(1000)) {
            }
            QCOMPARE(port.readAll(), QByteArray("+"));
        }
        // Milliseconds become lines per second: 2000 lines in 400 ms give 5000. elapsed() counts
        // whole milliseconds, so qMax keeps a very quick run from dividing by zero.
        const double baseline = Lines * 1000.0 / qMax<qint64>(1, t.elapsed());

        t.restart();
        for (int i = 0; i < Lines; ++i) {
            // The carriage return goes out with the line, but CheckInput is given the line without
            // it.
            SendStr(line + QLatin1Char('\r'));
            CheckInput(line);
            QVERIFY(!M.CommError);
        }
        const double measured = Lines * 1000.0 / qMax<qint64>(1, t.elapsed());

        // QBENCHMARK does its own timing, which does not enter the figures printed below.
        QBENCHMARK {
            SendStr(line + QLatin1Char('\r'));
            CheckInput(line);
        }
        port.close();
        // The port is a local object, so the global pointer to it is dropped before it goes out of
        // scope.
        setSerialPort(nullptr);

        std::printf("serial command lines: %.0f lines/s; bare round trip %.0f lines/s; ratio "
                    "%.2f; target >= 1000 lines/s (%s)\n",
                    measured, baseline, measured / baseline, measured >= 1000 ? "met" : "NOT met");
    }
};

QTEST_GUILESS_MAIN(BenchSerial)
#include "bench_serial.moc"
