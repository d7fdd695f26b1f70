// A complete upload with the RTC option against a simulated controller that answers at once,
// with no serial delay: the whole run's time, and the program's own time per line over the
// bare round trip of the same lines through the same port (the baseline). The protocol's fixed
// waits (after courtesy-tone segments and toll entries) are reported apart: they are the
// controller's, not the program's.

#include "link/adapters/serial_port_qt.h"
#include "link/serial_timers.h"
#include "link/upload.h"
#include "model/settings_model.h"
#include "model/tables/init_ids.h"
#include "tests/link/upload_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"
#include "tools/kd900sim/simulator.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

using namespace kvx;

class BenchUpload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completeUpload() {
        InitVocabularyTable();
        InitCWCharTable();
        test::TestHome home;
        test::ScriptedUi ui;
        SerialTimers timers;
        kd900sim::Simulator sim;
        QtSerialPort port;
        setSerialPort(&port);
        test::writeBytes(home.file(QStringLiteral("kvx.ini")),
                         "[Ports]\r\nCOM1=" + sim.devicePath().toUtf8() + "\r\n");
        auto prepare = [&] {
            M = SettingsModel{};
            test::loadUploadDatabase(home);
            M.ComPort = 1;
            M.SerialDelay = 0;
            sim.clearTranscript();
        };
        const QList<QByteArray> lines = test::completeUploadLines();
        QElapsedTimer t;

        // Baseline: each line and its "+" through the same port, nothing else.
        QVERIFY(port.open(sim.devicePath()));
        t.start();
        for (const QByteArray& line : lines) {
            port.write(line + '\r');
            while (!port.waitForReadyRead(1000)) {
            }
            port.readAll();
        }
        const double bareMs = t.nsecsElapsed() / 1e6;
        port.close();

        // The program's time: the fixed waits pass at once.
        double programMs = 0;
        {
            test::ManualClock clock;
            prepare();
            t.restart();
            QCOMPARE(fSendUpdate(true), Success);
            programMs = t.nsecsElapsed() / 1e6;
            QCOMPARE(sim.lines().size(), lines.size());
        }

        // The whole run as a user waits for it.
        prepare();
        t.restart();
        QCOMPARE(fSendUpdate(true), Success);
        const double totalMs = t.nsecsElapsed() / 1e6;
        setSerialPort(nullptr);

        const double overheadPerLine = (programMs - bareMs) / lines.size();
        std::printf("complete upload, %lld lines: %.0f ms in all (%.0f ms without the protocol's "
                    "fixed waits); bare round trips %.0f ms; ratio %.2f\n",
                    qint64(lines.size()), totalMs, programMs, bareMs, programMs / bareMs);
        std::printf("program overhead per line: %.3f ms; target <= 1 ms (%s)\n", overheadPerLine,
                    overheadPerLine <= 1.0 ? "met" : "NOT met");
    }
};

QTEST_GUILESS_MAIN(BenchUpload)
#include "bench_upload.moc"
