/*
 * Drives OpenSerialPort, SendStr and CheckInput against a simulated controller and checks what the
 * program makes of good, late, garbled and missing answers. A link test builds a SimulatedLink,
 * which resets the shared settings M and maps COM1 to the simulator, then scripts faults, opens
 * the port and sends a line. Faults have to be in place before the line they act on. The outcome
 * is read from M.CommError and M.PortError, from the boxes the scripted user interface caught, and
 * from the bytes that passed. Tests that count time-out passes add SteppedTicks, which moves the
 * controller's clock and the program's timers together.
 */
#include "download/dump.h"
#include "link/ports.h"
#include "link/serial.h"
#include "link/upload_entry.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/storage/read_only_files.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <chrono>
#include <optional>
#include <thread>

using namespace kvx;
using namespace kvx::test;
using kd900sim::Fault;

namespace {

// The full box for one refused line, with the command and the answer "-" filled in. The command
// quoted here must stay the one that nackBoxWordForWord sends.
const QString NackText =
    QStringLiteral("KVX receive a NACK from the KD900 after sending it a command string\r\n"
                   "\r\n"
                   "The command string send was: \r\n"
                   "1*1001123\r\n"
                   "\r\n"
                   "The last response from the KD900 was: \r\n"
                   "-\r\n"
                   "\r\n"
                   "Location = Declarations: CheckInput: Check for NACK\r\n"
                   "\r\n"
                   "Update will terminate");

// The box text after the port's name. It starts with a blank because the test puts "COM" and the
// number in front, and a line about the device may be inserted before its first carriage return.
const QString PortErrorTail = QStringLiteral(
    " could not be opened\r\n"
    "\r\n"
    "This is most likely caused by one of the following reasons:\r\n"
    "1. Your serial cable (or USB cable) is not connected to the computer\r\n"
    "2. You have configured KVX with the wrong serial port (Configure KVX --> Use Serial Port "
    "--> Com#)\r\n"
    "3. You are using a USB cable and have not loaded the drivers for the USB-to-serial "
    "adapter\r\n"
    "4. You do not have power to the KD-900\r\n"
    "5. Your USB-to-serial adapter is not working properly (often happens with less expensive "
    "adapters based on the 'Prolific' adapter chip)\r\n"
    "6. The serial port is in use by another program\r\n"
    "\r\n"
    "Please check your connections and try again");

// Sends one command line the way every caller does and waits for its answer.
void sendCommand(const QString& command) {
    // LastCommand holds the line without its carriage return, which is added for the wire alone.
    // CheckInput then waits for the answer and leaves the result in M.CommError, so a test must
    // look there.
    M.LastCommand = command;
    SendStr(command + QLatin1Char('\r'));
    CheckInput(M.LastCommand);
}

} // namespace

// QtTest keeps table values in QVariant, which needs Fault as a metatype. The macro has to stand
// at global scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

class TestSerial : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void acknowledgedOnFirstRead() {
        SimulatedLink link;
        SteppedTicks ticking(link);
        OpenSerialPort();
        QVERIFY(!M.PortError);
        sendCommand(QStringLiteral("1*1001123"));
        QVERIFY(!M.CommError);
        QVERIFY(link.ui.boxes.isEmpty());
        // Answered at once: the first read takes it, or the one after the first yield.
        QVERIFY(ticking.ticks <= 1);
        QVERIFY(!link.timers.serialTimerEnabled());
        QCOMPARE(link.sim.lines(), QList<QByteArray>{"1*1001123"});
        QCOMPARE(link.sim.received(), QByteArray("\r1*1001123\r"));
    }

    void answers_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("commError");
        QTest::addColumn<QString>("firstBoxLine");
        QTest::addColumn<QString>("step");
        // A count of -1 means that the number of passes is not checked. The rows with 9 are those
        // where no valid answer comes and CheckInput has to run through its whole wait.
        QTest::addColumn<int>("ticks");

        const QString nack =
            QStringLiteral("KVX receive a NACK from the KD900 after sending it a command string");
        const QString none = QStringLiteral(
            "KVX did not receive a valid response from the KD900 after sending it a command "
            "string");
        const QString errStep = QStringLiteral("Check ErrorCounter");
        QTest::newRow("plus") << Fault::normal() << false << QString() << QString() << -1;
        QTest::newRow("minus") << Fault::nack() << true << nack << QStringLiteral("Check for NACK")
                               << -1;
        QTest::newRow("no reply") << Fault::silence() << true << none << errStep << 9;
        // A delay of 60 ms falls inside the first tick of 100 ms, so the answer comes long before
        // the time-out.
        QTest::newRow("plus after a wait")
            << Fault::normal().delayed(60) << false << QString() << QString() << -1;
        QTest::newRow("CR LF before plus")
            << Fault::normal().withCrLfBefore() << false << QString() << QString() << -1;
        // The first two bytes, CR LF, go out alone and the "+" follows 40 ms later. A read that
        // finds nothing but line ends must keep waiting and not count as a wrong answer.
        QTest::newRow("CR LF, then plus in a later write")
            << Fault::normal().withCrLfBefore().splitAfter(2, 40) << false << QString() << QString()
            << -1;
        QTest::newRow("CR, then LF plus in a later write")
            << Fault::normal().withCrLfBefore().splitAfter(1, 40) << false << QString() << QString()
            << -1;
        QTest::newRow("CR LF before minus") << Fault::nack().withCrLfBefore() << true << nack
                                            << QStringLiteral("Check for NACK") << -1;
        // The first character that is not a line end decides. The "+" behind the x does not rescue
        // the answer, and the program waits out all nine ticks before it reports.
        QTest::newRow("other character first")
            << Fault::reply("x+") << true << none << errStep << 9;
        // A version text is no answer to a command line either, although it ends in "+".
        QTest::newRow("version text split over two writes")
            << Fault::reply("702+").splitAfter(2, 40) << true << none << errStep << 9;
    }
    void answers() {
        QFETCH(Fault, fault);
        QFETCH(bool, commError);
        QFETCH(QString, firstBoxLine);
        QFETCH(QString, step);
        QFETCH(int, ticks);

        SimulatedLink link;
        SteppedTicks ticking(link);
        link.sim.addFault(fault.onLine(1));
        OpenSerialPort();
        sendCommand(QStringLiteral("1*1001123"));

        QCOMPARE(M.CommError, commError);
        QVERIFY(!link.timers.serialTimerEnabled());
        // An accepted line must raise no box at all, so the checks of the box below do not apply
        // to it.
        if (!commError) {
            QVERIFY(link.ui.boxes.isEmpty());
            return;
        }
        QCOMPARE(link.ui.boxes.size(), 1);
        const auto& box = link.ui.boxes.first().request;
        QCOMPARE(box.title, QStringLiteral("KD900 Communications Error"));
        QCOMPARE(box.icon, Icon::Exclamation);
        QCOMPARE(box.buttons, Buttons::OK);
        const QStringList lines = box.text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), firstBoxLine);
        // The first line of the box tells a refusal from a missing answer, and the step names the
        // check inside CheckInput that gave up. Both must fit the same row.
        QVERIFY2(box.text.contains(QStringLiteral("Location = Declarations: CheckInput: ") + step +
                                   QStringLiteral("\r\n\r\nUpdate will terminate")),
                 qPrintable(box.text));
        if (ticks >= 0) QCOMPARE(ticking.ticks, ticks);
    }

    // An answer that came in before a line was written cannot be the answer to it: a late "+"
    // waiting on the port must neither pass a refused line nor end the version reply.
    void staleAnswerIsNoAnswer_data() {
        QTest::addColumn<int>("exchange");
        QTest::newRow("refused command line") << 0;
        QTest::newRow("upload's version query") << 1;
        QTest::newRow("download's version query") << 2;
    }
    void staleAnswerIsNoAnswer() {
        QFETCH(int, exchange);
        SimulatedLink link;
        // With the clock held, the second "+" of the first answer stays unsent until the test
        // moves time on by 30 ms. The first exchange thus ends before the stale answer exists.
        link.sim.holdTime();
        // The first line's "+" comes twice, the second time once the first has been read.
        link.sim.addFault(Fault::reply("++").splitAfter(1, 30).onLine(1));
        link.sim.addFault(Fault::nack().onLine(2));
        OpenSerialPort();
        sendCommand(QStringLiteral("1*1001123"));
        QVERIFY(!M.CommError);
        link.sim.advanceTime(30);
        QVERIFY(link.settle());
        // The stale "+" must really be waiting on the port at this point, or the exchanges below
        // would pass without proving anything.
        QVERIFY(link.port.bytesAvailable() > 0);

        switch (exchange) {
        case 0:
            sendCommand(QStringLiteral("1*1002045"));
            QVERIFY(M.CommError);
            QCOMPARE(link.ui.titles(), QStringList{"KD900 Communications Error"});
            break;
        case 1: {
            link.sim.clearFaults();
            M.DatFileLoaded = true;
            // The loaded version starts as "70", so finding "702" afterwards shows that the reply
            // was read in full. The prefix "70" fits that version, and the upload can go on to its
            // callback.
            M.FirmwareVersion = M.SupportedFirmwarePrefix = QStringLiteral("70");
            bool shown = false;
            mnuKD900Upload_Click({{}, [&] { shown = true; }});
            QCOMPARE(M.FirmwareVersion, QStringLiteral("702"));
            QVERIFY(shown);
            QVERIFY(link.ui.boxes.isEmpty());
            break;
        }
        case 2:
            link.sim.clearFaults();
            // The download's query must skip the stale "+" in the same way. Ended by it, the reply
            // would not yield "702".
            QCOMPARE(VersionDownload(), Success);
            QCOMPARE(M.FirmwareVersion, QStringLiteral("702"));
            break;
        }
    }

    // The simulator's thread held up far longer than the nine passes an unanswered line allows,
    // as a busy machine may hold it: the ticks wait for it, and its answer counts.
    void simulatorHeldUp() {
        SimulatedLink link;
        SteppedTicks ticking(link);
        // The observer holds up the simulator for 300 ms of real time, while the controller's own
        // clock stands still. SteppedTicks lets the link settle before it ticks, so the hold-up
        // costs no pass.
        link.sim.setLineObserver([](const kd900sim::TranscriptEntry&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        OpenSerialPort();
        sendCommand(QStringLiteral("1*1001123"));
        QVERIFY(!M.CommError);
        QVERIFY(link.ui.boxes.isEmpty());
        QVERIFY(ticking.ticks <= 1);
    }

    void nackBoxWordForWord() {
        SimulatedLink link;
        // This fault is bound by a pattern on the command and not by line number, so it takes any
        // line that starts with 1*1001.
        link.sim.addFault(Fault::nack().on("^1\\*1001"));
        OpenSerialPort();
        sendCommand(QStringLiteral("1*1001123"));
        QVERIFY(M.CommError);
        QCOMPARE(link.ui.texts(), QStringList{NackText});
    }

    void slowAnswerWithinTheTimeOut() {
        // Ticks of 20 ms: the answer comes with the fourth of the nine ticks.
        SimulatedLink link;
        SteppedTicks ticking(link, 1, 20);
        // The delay of 80 ms is four ticks of 20 ms, well inside the nine ticks or 180 ms allowed.
        // The count of exactly 4 shows that waiting ends with the tick that brings the answer.
        link.sim.setReplyDelay(80);
        OpenSerialPort();
        sendCommand(QStringLiteral("1*1001123"));
        QVERIFY(!M.CommError);
        QVERIFY(link.ui.boxes.isEmpty());
        QCOMPARE(ticking.ticks, 4);
    }

    void accessCodesMaskedInTheBox_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        // Every character after 9000 becomes an x, so the length of the code stays visible: 1234
        // turns into xxxx. The digit before the star is kept.
        QTest::newRow("unlock") << "2*90001234"
                                << "2*9000xxxx";
        QTest::newRow("lock") << "1*901098"
                              << "1*9010xx";
        // A code of keys that look like the mask itself.
        QTest::newRow("lock of two stars") << "1*9010**"
                                           << "1*9010xx";
        QTest::newRow("terminator") << "1*9020#"
                                    << "1*9020x";
        QTest::newRow("no context digit") << "*9000555"
                                          << "*9000xxx";
        // The carriage return belongs to the line and not to the code, so it is neither masked nor
        // dropped.
        QTest::newRow("line end kept") << "1*9010123\r"
                                       << "1*9010xxx\r";
        QTest::newRow("empty code") << "1*9020"
                                    << "1*9020";
        QTest::newRow("other command") << "1*9030123"
                                       << "1*9030123";
        // The code number counts only directly after the first star. Here 1001 stands there, and
        // the later 9000 is left as it is.
        QTest::newRow("code digits elsewhere") << "1*1001*9000"
                                               << "1*1001*9000";
    }
    void accessCodesMaskedInTheBox() {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QCOMPARE(MaskAccessCode(command), shown);
    }
    void nackOfANewLockCodeDoesNotShowTheCode() {
        SimulatedLink link;
        link.sim.addFault(Fault::nack());
        OpenSerialPort();
        sendCommand(QStringLiteral("1*90104321"));
        QVERIFY(M.CommError);
        QVERIFY(link.ui.texts().first().contains(QStringLiteral("\r\n1*9010xxxx\r\n")));
        // The code must not appear anywhere else in the box either, for instance in a second copy
        // of the command.
        QVERIFY(!link.ui.texts().first().contains(QStringLiteral("4321")));
    }

    void closedPortIsAFailure() {
        SimulatedLink link;
        M.SerialDelay = 7;
        SendStr(QStringLiteral("1*1001123\r")); // nothing written, the delay still waited
        QCOMPARE(link.clock.sleeps, QList<int>{7});
        QVERIFY(link.port.written.isEmpty());
        // Nothing ticks the timers in this test, so CheckInput has to notice the closed port by
        // itself. Waiting for a time-out would never end here.
        CheckInput(QStringLiteral("1*1001123"));
        QVERIFY(M.CommError);
        QVERIFY(!link.timers.serialTimerEnabled());
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("KD900 Communications Error")});
        QVERIFY(link.ui.texts().first().contains(
            QStringLiteral("Location = Declarations: CheckInput: Get InputBuffer")));

        // After a failed open the user has already been told; no second box.
        M.PortError = true;
        CheckInput(QStringLiteral("1*1001123"));
        QVERIFY(M.CommError);
        QCOMPARE(link.ui.boxes.size(), 1);
        QVERIFY(link.sim.lines().isEmpty());
    }

    void openingAnOpenPortOnlySendsACarriageReturn() {
        SimulatedLink link;
        // A delay of 1 makes each carriage return leave a trace in the clock's list of sleeps,
        // which must hold two entries after two openings.
        M.SerialDelay = 1;
        OpenSerialPort();
        QVERIFY(!M.PortError);
        // The flag is raised by hand to show that the second call lowers it, although the port is
        // already open.
        M.PortError = true;
        // A changed port choice must not reopen or reconfigure the open port.
        M.ComPort = 2;
        OpenSerialPort();
        QVERIFY(!M.PortError);
        QCOMPARE(link.port.opens, 1);
        QVERIFY(link.port.isOpen());
        QCOMPARE(link.port.written, (QList<QByteArray>{"\r", "\r"}));
        QCOMPARE(link.clock.sleeps, (QList<int>{1, 1}));
        sendCommand(QStringLiteral("1*1001123"));
        QVERIFY(!M.CommError);
        QVERIFY(link.ui.boxes.isEmpty());
        QCOMPARE(link.sim.received(), QByteArray("\r\r1*1001123\r"));
    }

    // The box keeps its text and says, under its first line, which device the COM number
    // stands for and what is wrong with it.
    void portThatCannotBeOpened_data() {
        QTest::addColumn<int>("comPort");
        QTest::addColumn<QString>("device"); // "denied": a device file the user may not open
        QTest::addColumn<QString>("deviceLine");
        QTest::newRow("DTMF mode") << 0 << QString() << QString();
        QTest::newRow("missing device")
            << 3 << QStringLiteral("/nonexistent/ttyKVX")
            << QStringLiteral("COM3 is /nonexistent/ttyKVX: there is no such device.");
        // The null device can be opened but is no terminal, so the failure comes from the terminal
        // settings and the box quotes the system's own message.
        QTest::newRow("not a serial device")
            << 4 << QStringLiteral("/dev/null")
            << QStringLiteral("COM4 is /dev/null: Inappropriate ioctl for device.");
        QTest::newRow("permission denied")
            << 5 << QStringLiteral("denied")
            << QStringLiteral("COM5 is %1: permission denied. You must belong to the device's "
                              "group, %2 (then log in again).");
    }
    void portThatCannotBeOpened() {
        QFETCH(int, comPort);
        QFETCH(QString, device);
        QFETCH(QString, deviceLine);
        SimulatedLink link;
        // Rights are lowered for the "denied" row alone. Being optional, the object can be created
        // late and ended before the checks.
        std::optional<ReadOnlyFiles> lowered;
        if (device == QLatin1String("denied")) {
            device = link.home.file(QStringLiteral("ttyDenied"));
            QVERIFY(writeBytes(device, ""));
            // Root is lowered to another user below and meets a device of root's group, as a
            // user meets /dev/ttyS0; anyone else meets one of their own group that even its
            // owner may not open.
            const bool root = ::geteuid() == 0;
            // The owner's bits are checked before those of the group, so an ordinary user is shut
            // out of their own file by having no bits set at all. For root this would change
            // nothing, hence the lowering below.
            QVERIFY(QFile::setPermissions(device,
                                          root ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               : QFileDevice::Permissions{}));
            deviceLine = deviceLine.arg(device, root ? QStringLiteral("usually \"dialout\"")
                                                     : u'"' + QFileInfo(device).group() + u'"');
            QVERIFY(ReadOnlyFiles::openToOthers(link.home.path(), false));
        }
        writeBytes(link.home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM" + QByteArray::number(comPort) + "=" + device.toUtf8() + "\r\n");
        if (device.endsWith(QLatin1String("ttyDenied"))) {
            // The lowered user must still be able to read kvx.ini. Otherwise COM5 would not lead
            // to the denied file and the row would test another device.
            QVERIFY(QFile::setPermissions(link.home.file(QStringLiteral("kvx.ini")),
                                          QFileDevice::ReadOwner | QFileDevice::ReadOther));
            lowered.emplace();
            // If the lowered process could still pass file permissions, the open would not fail
            // for the reason this row is about, so that is checked first.
            QVERIFY(lowered->permissionsApply());
        }
        M.ComPort = comPort;
        M.SerialDelay = 5;
        OpenSerialPort();
        lowered.reset();
        QVERIFY(M.PortError);
        QVERIFY(!link.port.isOpen());
        // A failed open must send no carriage return, and so it must not wait the serial delay of
        // 5 either.
        QVERIFY(link.clock.sleeps.isEmpty());
        QCOMPARE(link.ui.boxes.size(), 1);
        const auto& box = link.ui.boxes.first().request;
        QCOMPARE(box.title, QStringLiteral("Serial Port Error"));
        QCOMPARE(box.icon, Icon::Exclamation);
        QString expected = QStringLiteral("COM") + QString::number(comPort) + PortErrorTail;
        // The device line goes in at the first carriage return, directly after "could not be
        // opened". For COM0 there is no device, and the text stays as it was.
        if (!deviceLine.isEmpty())
            expected.insert(expected.indexOf(u'\r'), QStringLiteral("\r\n") + deviceLine);
        QCOMPARE(box.text, expected);
    }

    void portVanishingWhileWaiting() {
        SimulatedLink link;
        // The device goes away when the first line arrives. Reading then fails outright, which
        // gives the system error box and not the one for a missing answer, and no tick is needed
        // to end the wait.
        link.sim.addFault(Fault::disconnect().onLine(1));
        OpenSerialPort();
        sendCommand(QStringLiteral("1*1001123"));
        QVERIFY(M.CommError);
        QVERIFY(!link.timers.serialTimerEnabled());
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("***** KVX SYSTEM ERROR *****")});
        QVERIFY(link.ui.texts().first().contains(
            QStringLiteral("Location = Declarations: CheckInput: Get InputBuffer")));

        // The next line cannot be written: reported, not lost in silence.
        SendStr(QStringLiteral("1*1002\r"));
        // CheckInput has already shown one box, so the failed write must add a second.
        QCOMPARE(link.ui.boxes.size(), 2);
        QVERIFY(
            link.ui.texts().last().contains(QStringLiteral("Location = Declarations: SendStr")));
    }

    void devicePathsFromTheSettingsFile_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        // Without a setting the numbers run in pairs over USB0 and USB1, then ACM0 and ACM1, and
        // from 5 to 8 over S0 to S3, so COM6 is ttyS1.
        QTest::newRow("no file") << QByteArray() << 1 << "/dev/ttyUSB0";
        QTest::newRow("default 2") << QByteArray() << 2 << "/dev/ttyUSB1";
        QTest::newRow("default 3") << QByteArray() << 3 << "/dev/ttyACM0";
        QTest::newRow("default 4") << QByteArray() << 4 << "/dev/ttyACM1";
        QTest::newRow("default 5") << QByteArray() << 5 << "/dev/ttyS0";
        QTest::newRow("default 8") << QByteArray() << 8 << "/dev/ttyS3";
        QTest::newRow("port 0") << QByteArray() << 0 << "";
        // Port 9 is out of range, and an entry in the file does not change that: the path stays
        // empty.
        QTest::newRow("port 9") << QByteArray("[Ports]\r\nCOM9=/dev/x\r\n") << 9 << "";
        QTest::newRow("configured")
            << QByteArray("[Ports]\r\nCOM2=/dev/pts/7\r\n") << 2 << "/dev/pts/7";
        QTest::newRow("names in any case, blanks trimmed")
            << QByteArray("[main]\r\nCOM2=/x\r\n[ports]\r\ncom2 =  /dev/rfcomm0  \r\n") << 2
            << "/dev/rfcomm0";
        QTest::newRow("other section only")
            << QByteArray("[Main]\r\nCOM2=/x\r\n") << 2 << "/dev/ttyUSB1";
        // An empty value counts as no setting and the default applies. This file also ends its
        // lines with a bare line feed, which must be read as well.
        QTest::newRow("empty value") << QByteArray("[Ports]\nCOM6=\n") << 6 << "/dev/ttyS1";
    }
    void devicePathsFromTheSettingsFile() {
        QFETCH(QByteArray, ini);
        QFETCH(int, port);
        QFETCH(QString, path);
        TestHome home;
        // An empty column means that there is no kvx.ini at all, not an empty one.
        if (!ini.isEmpty()) writeBytes(home.file(QStringLiteral("kvx.ini")), ini);
        QCOMPARE(ComPortDevicePath(port), path);
    }
};

// No window is built here because the boxes are scripted, so a main without a graphical
// application is enough.
QTEST_GUILESS_MAIN(TestSerial)
#include "test_serial.moc"
