// The DTMF transport: keys and their pacing, unlock and lock codes, keying the transmitter on
// DTR or RTS, and setting the controller's clock over either transport.

#include "link/clock_setting.h"
#include "link/dtmf.h"
#include "link/ports.h"
#include "link/serial.h"
#include "model/settings_model.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QtTest>
#include <utility>

using namespace kvx;

namespace {

// Gives a test a cleared model, a fake port and recorders for sounds, sleeps and message boxes.
// The test class has no init, so building one of these is what resets M. The order of the members
// matters: port comes before air, because air is constructed with its address.
struct Air {
    test::TestHome home;
    test::ManualClock clock;
    test::ScriptedUi ui;
    test::FakePttPort port;
    test::AirRecorder air{&port};
    Air() {
        M = SettingsModel{};
        ClearAllData();
        // With ComPort 0 there is no serial link and the keys are played. DTMFComPort is the port
        // that keys the transmitter, and WhichSend 1 picks its DTR line.
        M.ComPort = 0;
        M.DTMFComPort = 2;
        M.WhichSend = 1;
        M.Terminator = QStringLiteral("#");
        // Sound sessions and line changes go into one log, so a test can check their order against
        // each other.
        air.log = &port.log;
    }
};

} // namespace

class TestDtmf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void singleKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("heard");
        QTest::newRow("1") << "1"
                           << "1";
        // The numbers 11 and 12 name the star and the hash, and the letters follow from 13 up to
        // 16 for D.
        QTest::newRow("11 is the star") << "11"
                                        << "*";
        QTest::newRow("12 is the hash") << "12"
                                        << "#";
        QTest::newRow("13 is A") << "13"
                                 << "A";
        QTest::newRow("16 is D") << "16"
                                 << "D";
        QTest::newRow("D") << "D"
                           << "D";
        QTest::newRow("10 is no key") << "10"
                                      << "";
        QTest::newRow("lower case is no key") << "a"
                                              << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << " "
                               << "";
    }
    void singleKeys() {
        QFETCH(QString, key);
        QFETCH(QString, heard);
        Air a;
        M.DTMFDigitDelay = 120;
        PlayDTMFDigit(key);
        QCOMPARE(a.air.keys(), heard);
        QCOMPARE(a.clock.sleeps, QList<int>{120}); // the delay comes whether or not it sounds
        QCOMPARE(a.ui.yields, 1);
    }

    void tonePairs() {
        int low = 0, high = 0;
        QVERIFY(DTMFTonePair(QStringLiteral("1"), &low, &high));
        QCOMPARE(std::pair(low, high), std::pair(697, 1209));
        QVERIFY(DTMFTonePair(QStringLiteral("#"), &low, &high));
        QCOMPARE(std::pair(low, high), std::pair(941, 1477));
        // "15" names the key C, with 852 Hz and 1633 Hz. The lower-case b below has no pair,
        // because raising letters to upper case is left to SendDigitsDTMF.
        QVERIFY(DTMFTonePair(QStringLiteral("15"), &low, &high));
        QCOMPARE(std::pair(low, high), std::pair(852, 1633));
        QVERIFY(!DTMFTonePair(QStringLiteral("b"), &low, &high));
    }

    void keyStrings() {
        Air a;
        M.DTMFDigitDelay = 0;
        // A string is played character by character, so the "12" at its start is the keys 1 and 2,
        // not the hash that PlayDTMFDigit makes of "12".
        SendDigitsDTMF(QStringLiteral("12 3"));
        QCOMPARE(a.air.keys(), QStringLiteral("123"));
        QCOMPARE(a.clock.sleeps.size(), 4); // the blank costs one silent delay
        a.air.clear();
        SendDigitsDTMF(QStringLiteral("ab*"));
        QCOMPARE(a.air.keys(), QStringLiteral("AB*"));
        a.clock.sleeps.clear();
        SendDigitsDTMF(QString());
        QVERIFY(a.clock.sleeps.isEmpty());
    }

    // Equal keys back to back need silence between them to count twice.
    void silenceBetweenKeys_data() {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("slept");
        QTest::newRow("no delay") << 0 << MinimumKeyGapMs;
        QTest::newRow("short delay") << 20 << MinimumKeyGapMs;
        QTest::newRow("negative") << -5 << MinimumKeyGapMs;
        QTest::newRow("longer delay") << 300 << 300;
    }
    void silenceBetweenKeys() {
        QFETCH(int, delay);
        QFETCH(int, slept);
        Air a;
        M.DTMFDigitDelay = delay;
        SendDigitsDTMF(QStringLiteral("55"));
        // Two keys give two sleeps, so the gap comes once per key and not just between them.
        // MinimumKeyGapMs is a floor: 20 and -5 are raised to it, while 300 is kept.
        QCOMPARE(a.clock.sleeps, (QList<int>{slept, slept}));
        QCOMPARE(a.air.keys(), QStringLiteral("55"));
    }

    void unlockAndLockCodes() {
        Air a;
        // The blanks around the code yield no key, and its # plays as an ordinary key because the
        // terminator is D here.
        M.CurrentPortUnlock[2] = QStringLiteral(" 12*# ");
        M.Lock = QStringLiteral("9A");
        M.Terminator = QStringLiteral("D");
        SendUnlockCode(QStringLiteral("2"));
        QCOMPARE(a.air.keys(), QStringLiteral("12*#D"));
        a.air.clear();
        SendLockCode();
        QCOMPARE(a.air.keys(), QStringLiteral("9AD"));
        // Port 4 and text that is no number throw, so a bad port cannot pass unnoticed as a code
        // that was played.
        QVERIFY_THROWS_EXCEPTION(KvxError, SendUnlockCode(QStringLiteral("4")));
        QVERIFY_THROWS_EXCEPTION(KvxError, SendUnlockCode(QStringLiteral("x")));
        // With a serial link configured there is nothing to play.
        a.air.clear();
        M.ComPort = 1;
        SendUnlockCode(1);
        QCOMPARE(a.air.keys(), QString());
    }

    void keyingLines_data() {
        QTest::addColumn<int>("whichSend");
        QTest::addColumn<bool>("dtr");
        QTest::addColumn<bool>("rts");
        QTest::newRow("DTR") << 1 << true << false;
        QTest::newRow("RTS") << 2 << false << true;
        QTest::newRow("anything else is RTS") << 0 << false << true;
    }
    void keyingLines() {
        QFETCH(int, whichSend);
        QFETCH(bool, dtr);
        QFETCH(bool, rts);
        Air a;
        M.WhichSend = whichSend;
        // The flag is set beforehand to show that a successful keying clears a failure left over
        // from an earlier try.
        M.PortError = true;
        KeyTransmitter(true);
        QVERIFY(!M.PortError);
        QVERIFY(a.port.isOpen());
        QCOMPARE(a.port.log.first(), QStringLiteral("open ") + ComPortDevicePath(2));
        QCOMPARE(a.port.dtr(), dtr);
        QCOMPARE(a.port.rts(), rts);
        KeyTransmitter(true); // keying again only applies the lines again
        QCOMPARE(a.port.opens, 1);
        KeyTransmitter(false);
        QVERIFY(!a.port.isOpen());
        QVERIFY(!a.port.dtr() && !a.port.rts());
        KeyTransmitter(false); // unkeying a closed port only clears PortError
        QVERIFY(!M.PortError);
        QVERIFY(a.ui.boxes.isEmpty());
    }

    void pttPortThatCannotOpen() {
        Air a;
        a.port.refuseOpen = true;
        M.DTMFComPort = 7;
        // The entry ties COM7 to a known device, so the second line of the message does not depend
        // on the machine.
        test::writeBytes(a.home.file(QStringLiteral("kvx.ini")), "[Ports]\r\nCOM7=/dev/null\r\n");
        KeyTransmitter(true);
        QVERIFY(M.PortError);
        QCOMPARE(a.ui.titles(), QStringList{QStringLiteral("Com Port for PTT Port Error")});
        QCOMPARE(a.ui.boxes[0].request.icon, Icon::Exclamation);
        const QStringList lines = a.ui.texts().first().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), QStringLiteral("COM7 could not be opened to key the transmitter"));
        // The device and the reason the port gave.
        QCOMPARE(lines[1], QStringLiteral("COM7 is /dev/null: refused."));
        QCOMPARE(lines.size(), 12);
        QCOMPARE(lines[5], QStringLiteral("2. You have configured KVX with the wrong DTMF port "
                                          "(Configure KVX --> Use DTMF --> Com # For PTT)"));
        QCOMPARE(lines.last(), QStringLiteral("Please check your connections and try again"));
        // The sound session starts only once the transmitter is keyed, so a port that will not
        // open leaves the count at zero.
        QCOMPARE(a.air.sessions, 0);
        // A later unkeying clears the failure.
        KeyTransmitter(false);
        QVERIFY(!M.PortError);
    }

    // A line that cannot be raised keys nothing: the port is let go again at once and the
    // failure told. One that cannot be dropped again is told too: the transmitter may still be
    // on the air.
    void keyingLineFailures_data() {
        QTest::addColumn<int>("whichSend");
        QTest::addColumn<bool>("raising"); // the raising fails, else the dropping
        QTest::addColumn<QString>("firstLine");
        const QString notKeyed = QStringLiteral("COM2 could not be opened to key the transmitter");
        const QString stillKeyed = QStringLiteral(
            "COM2 could not release the transmitter, which may still be transmitting");
        QTest::newRow("DTR not raised") << 1 << true << notKeyed;
        QTest::newRow("RTS not raised") << 2 << true << notKeyed;
        QTest::newRow("DTR not dropped") << 1 << false << stillKeyed;
        QTest::newRow("RTS not dropped") << 2 << false << stillKeyed;
    }
    void keyingLineFailures() {
        QFETCH(int, whichSend);
        QFETCH(bool, raising);
        QFETCH(QString, firstLine);
        Air a;
        test::writeBytes(a.home.file(QStringLiteral("kvx.ini")), "[Ports]\r\nCOM2=/dev/null\r\n");
        M.WhichSend = whichSend;
        // Just one of the two is refused in a row. If it is the dropping, the first call succeeds
        // with the line up and PortError false, and the failure can only show on release.
        a.port.refuseRaise = raising;
        a.port.refuseDrop = !raising;
        KeyTransmitter(true);
        QCOMPARE(M.PortError, raising);
        if (!raising) {
            QVERIFY(a.port.keyed());
            KeyTransmitter(false);
            QVERIFY(M.PortError);
        }
        // The port ends up closed in both cases, and the single title below shows that the failure
        // is told once.
        QVERIFY(!a.port.isOpen());
        QCOMPARE(a.ui.titles(), QStringList{QStringLiteral("Com Port for PTT Port Error")});
        QCOMPARE(a.ui.boxes[0].request.icon, Icon::Exclamation);
        const QStringList lines = a.ui.texts().first().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), firstLine);
        QCOMPARE(lines[1],
                 QStringLiteral("COM2 is /dev/null: its DTR or RTS line could not be set; "
                                "the device may have no modem-control lines."));
        QCOMPARE(lines.last(), QStringLiteral("Please check your connections and try again"));
        // No sound stream is left waiting for a transmission that is not there.
        QCOMPARE(a.port.log.count(QStringLiteral("begin session")),
                 a.port.log.count(QStringLiteral("end session")));
    }

    // A pseudo-terminal, like an adapter without modem lines, cannot raise DTR or RTS: the real
    // serial port says so, and the transmitter counts as not keyed.
    void realPortWithoutModemLines() {
        // Air is not used here, because its fake port would stand in for the real one. The
        // simulator supplies the device, and the ini file maps COM2 to its path.
        test::TestHome home;
        test::ScriptedUi ui;
        kd900sim::Simulator sim;
        QVERIFY(sim.isRunning());
        QtSerialPort port;
        setSerialPort(&port);
        test::writeBytes(home.file(QStringLiteral("kvx.ini")),
                         "[Ports]\r\nCOM2=" + sim.devicePath().toUtf8() + "\r\n");
        M = SettingsModel{};
        M.DTMFComPort = 2;
        M.WhichSend = 1;
        KeyTransmitter(true);
        // The pointer is withdrawn before the checks that follow, because a failing check returns
        // at once and would leave it pointing at a local port that is gone.
        setSerialPort(nullptr);
        QVERIFY(M.PortError);
        QVERIFY(!port.isOpen());
        QCOMPARE(ui.titles(), QStringList{QStringLiteral("Com Port for PTT Port Error")});
        // value(1) gives an empty string when the message has only one line, so a short text fails
        // the comparison instead of indexing past the end.
        QCOMPARE(ui.texts().first().split(QStringLiteral("\r\n")).value(1),
                 QStringLiteral("COM2 is ") + sim.devicePath() +
                     QStringLiteral(": a pseudo-terminal, which has no modem-control lines and "
                                    "cannot key a transmitter."));
    }

    // One sound stream per transmission, and the last tone is heard before the carrier drops.
    void oneSoundSessionPerTransmission() {
        Air a;
        M.CurrentPortUnlock[1] = QStringLiteral("1");
        KeyTransmitter(true);
        SendUnlockCode(1);
        // The second keying finds the transmitter already on and must neither start another
        // session nor cut off the one under way.
        KeyTransmitter(true);
        SendLockCode();
        KeyTransmitter(false);
        QCOMPARE(a.air.sessions, 1);
        QVERIFY(a.air.allKeyed());
        const QStringList& log = a.port.log;
        QVERIFY(log.indexOf(QStringLiteral("begin session")) >
                log.indexOf(QStringLiteral("dtr on")));
        // The tail of the log fixes the order of release: the sound ends, DTR and then RTS drop,
        // and the port closes. Dropping the keyed line sooner would cut off the last tone.
        QCOMPARE(log.mid(log.size() - 4),
                 (QStringList{"end session", "dtr off", "rts off", "close"}));
    }

    void clockOverDtmf() {
        Air a;
        a.clock.set(QDateTime(QDate(2025, 2, 3), QTime(14, 5, 9)));
        M.Lock = QStringLiteral("99");
        KeyTransmitter(true); // the caller keys and unlocks
        SetControllerClock();
        // *5101 carries month, day and year as 020325, *5100 carries 14:05:09 as 140509, and the
        // lock code 99 comes last, each followed by #. The call locks and unkeys by itself, so the
        // port is closed afterwards.
        QCOMPARE(a.air.keys(), QStringLiteral("*5101020325#*5100140509#99#"));
        QVERIFY(a.air.allKeyed());
        QVERIFY(!a.port.isOpen());
    }

    void clockOverSerial() {
        test::SimulatedLink link;
        link.clock.set(QDateTime(QDate(2025, 2, 3), QTime(14, 5, 9)));
        OpenSerialPort();
        SetControllerClock();
        // The bodies are the same as over DTMF, but they start with the context digit 1 and have
        // neither a terminator nor a lock code after them.
        QCOMPARE(link.sim.lines(), (QList<QByteArray>{"1*5101020325", "1*5100140509"}));
        QVERIFY(!link.port.isOpen());
        QVERIFY(!M.CommError);
    }

    void clockStopsAfterARefusedDate() {
        test::SimulatedLink link;
        // The fault refuses only the line that sets the date, so the time would have gone through
        // had it been sent.
        link.sim.addFault(kd900sim::Fault::nack().on("^1\\*5101"));
        OpenSerialPort();
        SetControllerClock();
        QVERIFY(link.settle());
        // One line in all means neither a second try at the date nor the time after it.
        QCOMPARE(link.sim.lines().size(), 1);
        QVERIFY(M.CommError);
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("KD900 Communications Error")});
        QVERIFY(!link.port.isOpen());
    }

    void clockDoesNothingAfterACommError() {
        test::SimulatedLink link;
        OpenSerialPort();
        // SetControllerClock has to look at this flag before it sends, or it would write to a link
        // that has already failed.
        M.CommError = true;
        SetControllerClock();
        QVERIFY(link.sim.lines().isEmpty());
        QVERIFY(link.port.isOpen()); // left as it was
    }
};

QTEST_GUILESS_MAIN(TestDtmf)
#include "test_dtmf.moc"
