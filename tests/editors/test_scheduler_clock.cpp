// Set Clock: the controller's calendar and clock set from the computer's, over the serial link
// to a simulated controller and as DTMF tones, with the success box only when every step of
// the link succeeded.

#include "editors/scheduler/scheduler_logic.h"
#include "tests/editors/test_unlock_fixture.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_audio.h"
#include "tests/support/scripted_ui.h"

#include <QTest>

using namespace kvx;
using namespace kvx::test;

namespace {

// The date goes out as month, day and two-digit year, 030524, and the time as hours, minutes and
// seconds, 140709, each padded to two digits. All three parts of each differ, so a swapped order
// would show.
const QDateTime FifthOfMarch(QDate(2024, 3, 5), QTime(14, 7, 9));
const QString DoneTitle = QStringLiteral("Done");
const QString DoneText = QStringLiteral("Clock and Calendar have been successfully set");

} // namespace

// Calls the logic without any window. Each test builds its fixtures on the stack, so link, clock
// and boxes last for that test only. Both error flags in M have to be false at the end, even after
// a failure.
class TestSchedulerClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serialSendsTheDateThenTheTime() {
        SimulatedLink link;
        link.clock.set(FifthOfMarch);
        // An old error must neither block the sending nor remain afterwards.
        M.CommError = true; // left over from an earlier operation
        SchedulerLogic::ClockSet_Click();
        QCOMPARE(link.sim.lines(), (QList<QByteArray>{"1*5101030524", "1*5100140709"}));
        // lines() gives the commands without their ending; the raw bytes show that the last one
        // was closed by a carriage return.
        QVERIFY(link.sim.received().endsWith("1*5100140709\r"));
        QCOMPARE(link.ui.titles(), QStringList{DoneTitle});
        QCOMPARE(link.ui.texts(), QStringList{DoneText});
        QCOMPARE(link.ui.boxes[0].request.icon, Icon::None);
        QCOMPARE(link.ui.boxes[0].request.buttons, Buttons::OK);
        QVERIFY(!link.realPort.isOpen());
        QVERIFY(!M.PortError && !M.CommError);
    }

    void serialRefusalOfTheDateStopsTheTimeAndTheSuccessBox() {
        SimulatedLink link;
        link.clock.set(FifthOfMarch);
        // The first line is the date. Its refusal must leave that line as the only one sent, with
        // one error box and the port closed again.
        link.sim.addFault(kd900sim::Fault::nack().onLine(1));
        SchedulerLogic::ClockSet_Click();
        QCOMPARE(link.sim.lines(), QList<QByteArray>{"1*5101030524"});
        QCOMPARE(link.ui.titles(), QStringList{"KD900 Communications Error"});
        QVERIFY(!link.realPort.isOpen());
        QVERIFY(!M.PortError && !M.CommError);
    }

    void serialPortThatCannotOpenSendsNothing() {
        SimulatedLink link;
        // Written before the click, since the device path has to be known when the port is opened.
        // The path leads nowhere, so opening fails before a byte is sent.
        writeBytes(link.home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM1=/dev/kvx-no-such-port\r\n");
        SchedulerLogic::ClockSet_Click();
        QCOMPARE(link.ui.titles(), QStringList{"Serial Port Error"});
        QVERIFY(link.sim.lines().isEmpty());
        QVERIFY(!M.PortError && !M.CommError);
    }

    // DTMF: port 1's unlock code, the two commands ended by the terminator, the lock code.
    void dtmfPlaysBothCommandsBetweenUnlockAndLock_data() {
        QTest::addColumn<bool>("keyable");
        QTest::newRow("transmitter keyed") << true;
        QTest::newRow("PTT port refused") << false;
    }
    void dtmfPlaysBothCommandsBetweenUnlockAndLock() {
        QFETCH(bool, keyable);
        TestHome home;
        ManualClock clock(FifthOfMarch);
        ScriptedUi ui;
        FakePttPort ptt;
        RecordingAudio audio;
        // Both resets come before the codes and port settings, which they would otherwise wipe.
        M = SettingsModel{};
        ClearAllData();
        loadAccessCodes(home);
        // With no serial port chosen, the commands go out as tones.
        M.ComPort = 0;
        M.DTMFComPort = 3;
        M.WhichSend = 2;
        M.TxTemp = 250;
        ptt.refuseOpen = !keyable;

        SchedulerLogic::ClockSet_Click();
        if (keyable) {
            // Read in order: 123# unlocks, *5101030524# sets the date, *5100140709# the time, and
            // 77# locks. The leading 1 of the serial form is not played.
            QCOMPARE(heard(audio), QStringLiteral("123#*5101030524#*5100140709#77#"));
            // The first pause is the 250 set in TxTemp.
            QCOMPARE(clock.sleeps.first(), 250);
            QCOMPARE(ui.titles(), QStringList{DoneTitle});
            QVERIFY(ptt.log.contains(QStringLiteral("rts on")));
            QCOMPARE(ptt.log.last(), QStringLiteral("close"));
        } else {
            // Nothing goes out unkeyed: one report, and no success.
            QCOMPARE(heard(audio), QString());
            QCOMPARE(ui.titles(), QStringList{"Com Port for PTT Port Error"});
        }
        QVERIFY(!ptt.keyed());
        QVERIFY(!M.PortError && !M.CommError);
    }
};

// No widget is created and boxes go to the scripted user interface, so an application without a
// GUI is enough.
QTEST_GUILESS_MAIN(TestSchedulerClock)
#include "test_scheduler_clock.moc"
