// The manual command sender through its window: the key filter, a line to the simulated
// controller, the radio road with the transmitter keyed, and the saved geometry.

#include "link/widgets/manual_send_window.h"
#include "model/tables/program_init.h"
#include "storage/ini.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/link/test_serial_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kvx;
using namespace kvx::test;

// The tests share the global settings M, so a test first builds a SimulatedLink, or assigns a
// fresh SettingsModel, and then changes single fields. The window is created after that, once the
// settings and kvx.ini it may read are in place.
class TestManualSend : public QObject {
    Q_OBJECT

    static QPushButton* button(QWidget* w, const char* name) {
        // The search goes by Qt object name, so the name must match the window's exactly, as in
        // "cmdSend" but "Close". Without a match findChild returns null, and the click that
        // follows has no target.
        return w->findChild<QPushButton*>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }

    void typedKeysAreFiltered_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("beeps");
        QTest::newRow("the sixteen keys") << "0123456789*#ABCD"
                                          << "0123456789*#ABCD" << 0;
        QTest::newRow("lower-case raised") << "abcd"
                                           << "ABCD" << 0;
        // Of the five keys typed, x, the blank, e and the last blank are refused with a beep each,
        // which makes 4. The letter e lies just past D, the last letter key, and the 9 stays.
        QTest::newRow("others beep") << "x e9 "
                                     << "9" << 4;
    }
    void typedKeysAreFiltered() {
        QFETCH(QString, typed);
        SimulatedLink link;
        ManualSendData w;
        QTest::keyClicks(w.box(), typed);
        QTEST(w.box()->text(), "box");
        QTEST(link.ui.beeps, "beeps");
        // On the serial road the pending command follows the box at each key with "999" in front,
        // so the last row gives "9999". The radio test below expects no such prefix.
        QCOMPARE(w.sender().CommandToSend, QStringLiteral("999") + w.box()->text());
        QTest::keyClick(w.box(), Qt::Key_Backspace);
        // A deletion must reach the sender's own copy of the text as well. Otherwise the next send
        // would still carry the erased key.
        QCOMPARE(w.box()->text(), w.sender().boxText());
        QCOMPARE(link.port.written.size(), 0);
    }

    void enterSendsTheLineToTheController() {
        SimulatedLink link;
        ManualSendData w;
        QTest::keyClicks(w.box(), QStringLiteral("512"));
        QTest::keyClick(w.box(), Qt::Key_Return);
        // The final write alone is compared, because opening the port may write a carriage return
        // of its own before the line.
        QCOMPARE(link.port.written.last(), QByteArray("999512\r"));
        // The simulator answers on its own thread, so its transcript may be read only once it has
        // settled.
        QVERIFY(link.settle());
        QCOMPARE(link.sim.transcript().size(), 1);
        QCOMPARE(link.sim.transcript().first().line, QByteArray("999512"));
        QCOMPARE(M.LastCommand, QStringLiteral("999512"));
        QCOMPARE(w.box()->text(), QString());
        QCOMPARE(link.ui.beeps, 1); // Enter itself is no key
        QVERIFY(!link.realPort.isOpen());
        QVERIFY(link.clock.sleeps.contains(100));

        // The emptied box leaves "999" to send once more; after that nothing.
        QTest::mouseClick(button(&w, "cmdSend"), Qt::LeftButton);
        QCOMPARE(link.port.written.last(), QByteArray("999\r"));
        // Counting the writes also catches a lone carriage return, which a needless opening of the
        // port would send.
        const int writes = link.port.written.size();
        QTest::mouseClick(button(&w, "cmdSend"), Qt::LeftButton);
        QCOMPARE(link.port.written.size(), writes);
        QVERIFY(!link.realPort.isOpen());
        QVERIFY(link.ui.boxes.isEmpty());
    }

    void portThatCannotOpenSendsNothing() {
        SimulatedLink link;
        M.ComPort = 3;
        // This replaces the kvx.ini that SimulatedLink wrote, so it has to follow the link's
        // construction. COM3 now leads to a device that does not exist.
        writeBytes(link.home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM3=/nonexistent/tty\r\n");
        ManualSendData w;
        QTest::keyClicks(w.box(), QStringLiteral("7"));
        QTest::mouseClick(button(&w, "cmdSend"), Qt::LeftButton);
        QCOMPARE(link.ui.titles(), QStringList{"Serial Port Error"});
        // The flag must not outlast the attempt, since CheckInput shows no box for a closed port
        // while PortError is set.
        QVERIFY(!M.PortError);
        QCOMPARE(link.port.written.size(), 0);
        QCOMPARE(w.box()->text(), QString());
    }

    // The keys, then the lock code and terminator, all while keyed, TxTemp after keying.
    void dtmfModePlaysTheLineAndTheLockCodeWhileKeyed() {
        TestHome home;
        ManualClock clock;
        ScriptedUi ui;
        FakePttPort port;
        // The recorder notes the keys played and whether the port was keyed at the time. It holds
        // a pointer to the port, which is therefore declared first and outlives it.
        AirRecorder air{&port};
        M = SettingsModel{};
        // ComPort 0 stands for DTMF mode and has no serial device. The port that keys the
        // transmitter is chosen separately, by DTMFComPort.
        M.ComPort = 0;
        M.DTMFComPort = 2;
        M.WhichSend = 2;
        M.TxTemp = 700;
        M.Lock = QStringLiteral("9A");
        M.Terminator = QStringLiteral("#");
        ManualSendData w;
        QTest::keyClicks(w.box(), QStringLiteral("12b*"));
        QCOMPARE(w.sender().CommandToSend, QStringLiteral("12B*"));
        QTest::keyClick(w.box(), Qt::Key_Enter);
        QCOMPARE(air.keys(), QStringLiteral("12B*9A#"));
        QVERIFY(air.allKeyed());
        // The transmitter must not stay keyed after the last tone, so RTS has to be down and the
        // port closed again.
        QVERIFY(!port.isOpen() && !port.rts());
        QCOMPARE(clock.sleeps.first(), 700);
        QCOMPARE(w.box()->text(), QString());

        // With nothing typed, the lock code alone, keyed.
        air.clear();
        QTest::mouseClick(button(&w, "cmdSend"), Qt::LeftButton);
        QCOMPARE(air.keys(), QStringLiteral("9A#"));
        QVERIFY(air.allKeyed());
        QVERIFY(!port.isOpen());

        // A PTT port that cannot open: nothing is played.
        air.clear();
        port.refuseOpen = true;
        QTest::keyClicks(w.box(), QStringLiteral("5"));
        QTest::mouseClick(button(&w, "cmdSend"), Qt::LeftButton);
        QCOMPARE(ui.titles(), QStringList{"Com Port for PTT Port Error"});
        QCOMPARE(air.keys(), QString());
        QVERIFY(!M.PortError);
        QVERIFY(ui.beeps == 1); // the Enter
    }

    void geometryIsReadAndSavedInTwips() {
        SimulatedLink link;
        // The port is opened directly, without the sender, so that the Close button has an open
        // port to shut.
        QVERIFY(link.realPort.open(link.sim.devicePath(), nullptr));
        writeBytes(link.home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM1=" + link.sim.devicePath().toUtf8() +
                       "\r\n[Manualsend]\r\nWindow Width=6000\r\nWindow Height=x\r\n"
                       "Window Left=1500\r\n");
        ManualSendData w;
        // One pixel is 15 twips here: 6000 / 15 gives the width 400, and 1500 / 15 gives the left
        // edge 100.
        QCOMPARE(w.width(), 400);
        // The stored height "x" is no number, so the test takes whatever height the window has and
        // expects 15 times that in the file.
        const int height = w.height();
        QCOMPARE(w.x(), 100);
        w.show();
        QTest::mouseClick(button(&w, "Close"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(!link.realPort.isOpen());
        const QString ini = link.home.file(QStringLiteral("kvx.ini"));
        auto read = [&](const char* key) {
            return ReadSetting(QStringLiteral("Manualsend"), QString::fromLatin1(key), ini,
                               IniKind::ProgramSettings);
        };
        QCOMPARE(read("Window Width"), QStringLiteral("6000"));
        QCOMPARE(read("Window Height"), QString::number(height * 15));
        // The current position is used, not the 1500 read earlier, because showing a window may
        // move it.
        QCOMPARE(read("Window Left"), QString::number(w.x() * 15));
        QCOMPARE(read("Window Top"), QString::number(w.y() * 15));
        QCOMPARE(read("Window State"), QStringLiteral("0"));
    }
};

// The window under test is a widget, so this main must create a full QApplication.
QTEST_MAIN(TestManualSend)
#include "test_manual_send.moc"
