// The upload engine against the simulated controller on a pseudo-terminal, and by radio with
// the keys decoded from their sound: what is sent, in which order, what stops a run, and which
// flags and access codes it leaves behind.

#include "link/upload.h"
#include "model/system_error.h"
#include "model/tables/init_ids.h"
#include "storage/ini.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/link/upload_fixture.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kvx;

namespace {

// Runs the whole upload through fSendUpdate and compares what reached the other end with the one
// reference list, completeUploadLines. Serial tests read the simulator's transcript; a
// changes-only run is expected to send exactly the reference lines that its pattern selects. Radio
// tests bring both sides to a common form: commandsOnAir splits the decoded keys into commands
// with their port, and asHeard rewrites the serial lines as radio would carry them. Settings,
// change flags and access codes live in the global M, so each test builds its fixture first and
// alters M afterwards.
struct SerialUpload : test::SimulatedLink {
    // Adds up over all runs of one fixture; a test that runs twice must reset it in between.
    int steps = 0;
    SerialUpload() { test::loadUploadDatabase(home); }
    int run(bool complete) {
        return fSendUpdate(complete, [this] { ++steps; });
    }
};

// Keeps the order of the lines. The match is not anchored by itself, so patterns carry their own
// ^, and "^$" selects nothing because no command line is empty.
QList<QByteArray> matching(const QList<QByteArray>& lines, const QString& pattern) {
    QList<QByteArray> out;
    const QRegularExpression re(pattern);
    for (const QByteArray& l : lines)
        if (re.match(QString::fromLatin1(l)).hasMatch()) out.append(l);
    return out;
}

// Reads the database file rather than M, which shows that a code was really written to disk.
QString unlockKey(const QString& file, const QString& key) {
    return ReadSetting(QStringLiteral("Unlock"), key, file);
}

// The commands heard on the air, each with the port whose unlock code was last played before
// it (0 after a lock code), following the access codes as they change.
struct Heard {
    int port;
    QString keys;
    bool operator==(const Heard&) const = default;
};
// Collects keys into a word until the terminator ends it, then treats the word as lock code,
// unlock code or command. From "1357#*32070*20*607*0*#A0#", 1357 selects port 1, the middle word
// is recorded for port 1, and A0 returns to port 0. Keys after the last terminator are dropped.
QList<Heard> commandsOnAir(const QString& keys) {
    QString terminator = M.Terminator;
    // The empty first element makes an index equal to its port number. The test for an index above
    // 0 therefore rules out both a word that is not found (-1) and an empty word (0).
    QStringList unlock = {QString(), QStringLiteral("1357"), QStringLiteral("2468"),
                          QStringLiteral("369")};
    QString lock = QStringLiteral("A0");
    QList<Heard> out;
    int port = 0;
    QString word;
    for (QChar k : keys) {
        if (k != terminator[0]) {
            word += k;
            continue;
        }
        if (word == lock)
            port = 0;
        else if (unlock.indexOf(word) > 0)
            port = int(unlock.indexOf(word));
        else {
            // Recorded before any code changes, so a command that replaces a code is still listed
            // under the port the old code opened.
            out.append({port, word});
            // The new code starts after the five characters of the command: "*90008642" heard on
            // port 2 makes 8642 the code that selects port 2 from the next word on.
            if (word.startsWith(QLatin1String("*9000"))) unlock[port] = word.mid(5);
            if (word.startsWith(QLatin1String("*9010"))) lock = word.mid(5);
            if (word.startsWith(QLatin1String("*9020"))) terminator = word.mid(5);
        }
        word.clear();
    }
    return out;
}

// A serial line as it is heard by radio: under the unlock code of its context port, without the
// context digit, with the radio's own forms of a few commands.
QList<Heard> asHeard(const QList<QByteArray>& lines) {
    QList<Heard> out;
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromLatin1(raw);
        // The first character is the context digit: "1*9010B1" becomes port 1 and body "*9010B1".
        const int port = line.left(1).toInt();
        QString body = line.mid(1);
        if (body == QLatin1String("*9020") + M.Terminator) continue; // nothing to change
        // One chain, so a line is rewritten at most once; two separate tests would turn *2123 into
        // *2124 and straight back. Further down, a body such as "3915" becomes "1935", a *2084
        // value that sorts after "2" becomes 2, and a leading "**" is dropped.
        if (body.startsWith(QLatin1String("*2123")))
            body.replace(0, 5, QStringLiteral("*2124"));
        else if (body.startsWith(QLatin1String("*2124")))
            body.replace(0, 5, QStringLiteral("*2123"));
        else if (QRegularExpression(QStringLiteral("^[1-5]91.$")).match(body).hasMatch())
            body = QStringLiteral("19") + body[0] + body[3];
        else if (body.startsWith(QLatin1String("*8007"))) {
            // By radio the slot number includes the port: port 2 with digit 3 gives 2 + 3 * (3 -
            // 1) = 8, which takes the place of the digit.
            const int slot = port + 3 * (body.mid(5, 1).toInt() - 1);
            body = QStringLiteral("*8007") + QString::number(slot) + body.mid(6);
        } else if (body.startsWith(QLatin1String("*2084")) && body.mid(5) > QLatin1String("2"))
            body = QStringLiteral("*20842");
        else if (body.startsWith(QLatin1String("**")))
            body = body.mid(2);
        out.append({port, body});
    }
    return out;
}

} // namespace

class TestUpload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test, so the tables are filled before any upload is
    // built.
    void initTestCase() {
        InitVocabularyTable();
        InitCWCharTable();
    }

    void completeUpload() {
        SerialUpload link;
        test::setEveryChangeFlag();
        QCOMPARE(link.run(true), Success);
        QCOMPARE(link.sim.lines(), test::completeUploadLines());
        // The callback must come exactly as often as UploadStepCount announces, or a progress
        // display scaled to that count would stop short or overrun.
        QCOMPARE(link.steps, 1011);
        QCOMPARE(UploadStepCount(), 1011);
        QVERIFY(!link.port.isOpen());
        QVERIFY(link.ui.boxes.isEmpty());
        // Only what was not sent keeps its flag: empty DTMF memories and "0" alarm macros.
        QStringList kept = {"AlarmLowMacroNumChanged(2)", "AlarmHighMacroNumChanged(4)"};
        // Adds memories 4, 8 and so on up to 48, twelve names in all.
        for (int i = 4; i <= 50; i += 4) kept.append(QStringLiteral("DTMFChanged(%1)").arg(i));
        // Both lists are sorted because only the set of remaining flags matters, not the order in
        // which they are listed.
        QStringList flags = test::setChangeFlags();
        flags.sort();
        kept.sort();
        QCOMPARE(flags, kept);
        // New access codes taken over, in the model and in the database.
        QCOMPARE(M.CurrentPortUnlock[2], QStringLiteral("8642"));
        // Once accepted, a pending code moves to the current one and its own place is emptied,
        // both here and in the file.
        QCOMPARE(M.NewPortUnlock[2], QString());
        QCOMPARE(M.Lock, QStringLiteral("B1"));
        QCOMPARE(unlockKey(M.DatFileName, QStringLiteral("CurrentPortUnlock(2)")),
                 QStringLiteral("8642"));
        QCOMPARE(unlockKey(M.DatFileName, QStringLiteral("Lock")), QStringLiteral("B1"));
        QCOMPARE(unlockKey(M.DatFileName, QStringLiteral("NewLock")), QString());
        QCOMPARE(M.MessageMacro[6], QString()); // "NONE STORED" went out as an empty message
        QVERIFY(!M.CommError && !M.UpdateInterrupted);
    }

    // Each row sets one flag on one element and gives the lines it must cause. A pattern may join
    // alternatives with | where one flag causes several commands, as the meter alarm does with its
    // enable line.
    void changesOnly_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("element");
        QTest::addColumn<QString>("lines"); // pattern over the complete upload's lines
        QTest::addColumn<bool>("flagKept");
        QTest::newRow("time-out of port 2") << "TimeOutChanged" << 2 << "^2\\*1001" << false;
        QTest::newRow("hang timers of port 3") << "HangTimeChanged" << 3 << "^3\\*1000" << false;
        QTest::newRow("courtesy tone 7 segment 2")
            << "CTSegment2Changed" << 7 << "^1\\*3207" << false;
        QTest::newRow("second CW tone") << "CWTone2Changed" << 1 << "^1\\*8001" << false;
        QTest::newRow("meter alarm and its enable line")
            << "MeterAlarmChanged" << 3 << "^1\\*20663|^1160030" << false;
        QTest::newRow("reference voltage") << "MeterChanged" << 9 << "^1\\*2065" << false;
        QTest::newRow("every remote memory without NONE")
            << "RemoteMemoryChanged" << 1 << "^1\\*\\*|^1\\*2086" << false;
        QTest::newRow("tail messages of port 2")
            << "MessageNumChanged" << 2 << "^2\\*2110[123]" << false;
        QTest::newRow("receiver macros") << "RcvMacroInactiveChanged" << 1 << "^1\\*2113" << false;
        QTest::newRow("empty DTMF memory is never sent") << "DTMFChanged" << 8 << "^$" << true;
        QTest::newRow("alarm macro 0 is never sent")
            << "AlarmLowMacroNumChanged" << 2 << "^$" << true;
        QTest::newRow("macro stored as none is erased")
            << "MacroChanged" << 14 << "^1\\*400314" << false;
        QTest::newRow("toll entry") << "TollRestrictChanged" << 8 << "^1\\*2062008" << false;
    }
    void changesOnly() {
        QFETCH(QString, flag);
        QFETCH(int, element);
        QFETCH(QString, lines);
        QFETCH(bool, flagKept);
        SerialUpload link;
        M.SendLock = M.SendTerminator = true; // access codes go only in a complete upload
        M.SendPortUnlock[2] = true;
        // flag() gives access to the element itself, so the assignment changes the model, and the
        // same call reads it back after the run.
        FindChangeFlag(flag)->flag(element) = true;
        QCOMPARE(link.run(false), Success);
        QCOMPARE(link.sim.lines(), matching(test::completeUploadLines(), lines));
        QCOMPARE(FindChangeFlag(flag)->flag(element), flagKept);
        // Items that are skipped still take their progress steps, so the count equals that of a
        // complete upload.
        QCOMPARE(link.steps, 1011);
        if (flag == QLatin1String("TollRestrictChanged")) QVERIFY(link.clock.sleeps.contains(100));
    }

    void changesOnlyWithNothingChanged() {
        SerialUpload link;
        QCOMPARE(link.run(false), Success);
        QVERIFY(link.sim.lines().isEmpty());
        QCOMPARE(link.steps, 1011);
    }

    void refusedLineStopsTheRun() {
        SerialUpload link;
        test::setEveryChangeFlag();
        link.sim.addFault(kd900sim::Fault::nack().onLine(3)); // port 1's second hang timer
        QCOMPARE(link.run(true), Failure);
        // The refused line is in the transcript too, so three lines are expected and nothing after
        // them.
        QCOMPARE(link.sim.lines(), test::completeUploadLines().mid(0, 3));
        // One refused line keeps the flag of the whole item, although the item's first line was
        // accepted; the time-out item was not reached at all.
        QVERIFY(M.HangTimeChanged[1]);
        QVERIFY(M.TimeOutChanged[1]);
        QVERIFY(!link.port.isOpen());
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("KD900 Communications Error")});
        QVERIFY(!M.CommError && !M.UpdateInterrupted);
        QVERIFY(!M.SendTerminator); // the terminator line was accepted before
    }

    void interruptLetsTheItemFinish() {
        SerialUpload link;
        test::SteppedTicks ticks(link);
        test::setEveryChangeFlag();
        // Pressed as the first line of port 1's hang timers waits for its answer.
        const test::PlannedItem hang = test::plannedItem("DTMFSendHangTime1", 1);
        // The delayed answer leaves the engine waiting inside the item, which is when the callback
        // raises the interrupt.
        link.sim.addFault(kd900sim::Fault::normal().delayed(60).onLine(hang.firstLine));
        ticks.onYield = [&] {
            if (link.sim.lines().size() >= hang.firstLine) M.UpdateInterrupted = true;
        };
        // firstLine counts from 1, so firstLine - 1 lines come before the item. With firstLine 2
        // and three lines in the item, the first 1 + 3 = 4 reference lines are expected.
        QCOMPARE(link.run(true), Failure);
        // The hang timer lines are one item: it ends, then the run stops.
        QCOMPARE(link.sim.lines(),
                 test::completeUploadLines().mid(0, hang.firstLine - 1 + hang.lines));
        QVERIFY(!M.HangTimeChanged[1]);
        QVERIFY(M.TimeOutChanged[1]);
        QVERIFY(!M.UpdateInterrupted);
        QVERIFY(!link.port.isOpen());
    }

    void acceptedCodesSurviveALaterFailure() {
        SerialUpload link;
        M.SendLock = true;
        // The refusal comes on a command sent after the new lock code, so the code has already
        // been accepted when the run fails.
        link.sim.addFault(kd900sim::Fault::nack().on("^1\\*2104"));
        QCOMPARE(link.run(true), Failure);
        QVERIFY(link.sim.lines().contains("1*9010B1"));
        QCOMPARE(M.Lock, QStringLiteral("B1"));
        QCOMPARE(M.NewLock, QString());
        // Cleared although the run failed: the controller already uses the new code, and the model
        // and file must agree with it.
        QVERIFY(!M.SendLock);
        QCOMPARE(unlockKey(M.DatFileName, QStringLiteral("Lock")), QStringLiteral("B1"));
        QCOMPARE(unlockKey(M.DatFileName, QStringLiteral("NewLock")), QString());
        QCOMPARE(unlockKey(M.DatFileName, QStringLiteral("NewPortUnlock(2)")), QString());
    }

    void withoutTheRtcOption() {
        SerialUpload link;
        M.HasRTC = false;
        QCOMPARE(link.run(true), Success);
        // 90 steps fewer than the 1011 of a complete upload with the clock option.
        QCOMPARE(link.steps, 921);
        QList<QByteArray> expected;
        // The 1** lines of a remote memory come before the 1*2086 line that carries its number, so
        // they are held back until that number shows whether the memory is sent.
        QList<QByteArray> memory;
        for (const QByteArray& l : test::completeUploadLines()) {
            const QString s = QString::fromLatin1(l);
            if (s.startsWith(QLatin1String("1**"))) {
                memory.append(l);
                continue;
            }
            if (s.startsWith(QLatin1String("1*2086"))) {
                // Memories up to 10 stay, so "1*208610" is kept with its held lines and "1*208611"
                // is dropped with them. The buffer is emptied either way, or dropped lines would
                // turn up under the next memory.
                if (s.mid(6).toInt() <= 10) expected += memory + QList<QByteArray>{l};
                memory.clear();
                continue;
            }
            // The two digits after the command are the entry number: *2103 stops at 40 and *2105
            // at 20.
            if (s.startsWith(QLatin1String("1*2103")) && s.mid(6, 2).toInt() > 40) continue;
            if (s.startsWith(QLatin1String("1*2105")) && s.mid(6, 2).toInt() > 20) continue;
            expected.append(l);
        }
        QCOMPARE(link.sim.lines(), expected);
    }

    void dvrTrackInformation() {
        SerialUpload link;
        M.DVRWrite = true;
        QCOMPARE(link.run(true), Success);
        // Three steps more than the 1011 without track information.
        QCOMPARE(link.steps, 1014);
        const QList<QByteArray> lines = link.sim.lines();
        const QList<QByteArray> dvr = matching(lines, QStringLiteral("^1\\*909"));
        QCOMPARE(dvr.size(), 104);
        QCOMPARE(dvr.first(), QByteArray("1*9091011"));
        QCOMPARE(dvr.last(), QByteArray("1*9093200"));
        // Between the logic alarms and the CW identifiers.
        QCOMPARE(lines.indexOf(dvr.first()), lines.indexOf("1*20911") + 1);
        QCOMPARE(lines.indexOf(dvr.last()) + 1,
                 lines.indexOf(matching(lines, "^1\\*8002").first()));
        // A changes-only upload never sends them, but takes their progress steps.
        link.sim.clearTranscript();
        // Without the reset the second run would add its steps to the 1014 already counted.
        link.steps = 0;
        QCOMPARE(link.run(false), Success);
        QVERIFY(link.sim.lines().isEmpty());
        QCOMPARE(link.steps, 1014);
    }

    void valueThatCannotBeSentStopsEverything() {
        SerialUpload link;
        test::setEveryChangeFlag();
        // The carriage return inside the number is what makes this value unsendable.
        M.AutoDial[5] = QStringLiteral("55\r1");
        QCOMPARE(link.run(true), Failure);
        // Values are checked before the port is opened, so one bad value leaves the controller
        // untouched and the change flags as they were.
        QCOMPARE(link.port.opens, 0);
        QVERIFY(link.sim.lines().isEmpty());
        QCOMPARE(link.ui.titles(), QStringList{QLatin1String(UnsendableValueTitle)});
        QVERIFY(link.ui.texts().first().contains(QStringLiteral("AutoDial(5)")));
        QVERIFY(M.TimeOutChanged[1]);
    }

    void databaseThatCannotTakeTheNewCode() {
        SerialUpload link;
        M.DatFileName = link.home.file(QStringLiteral("gone/upload.dat"));
        // The upload still counts as a success, since the controller has the new lock code and the
        // model follows it; the user is told that the file does not.
        QCOMPARE(link.run(true), Success);
        QCOMPARE(M.Lock, QStringLiteral("B1"));
        QVERIFY(link.ui.titles().contains(QStringLiteral("Database Not Updated")));
    }

    void serialPortThatCannotOpen() {
        SerialUpload link;
        test::writeBytes(link.home.file(QStringLiteral("kvx.ini")),
                         "[Ports]\r\nCOM5=" + link.home.file(QStringLiteral("none")).toUtf8() +
                             "\r\n");
        M.ComPort = 5; // no device behind it
        QCOMPARE(link.run(true), Failure);
        QVERIFY(link.sim.lines().isEmpty());
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("Serial Port Error")});
    }

    // By radio: the same commands under the unlock code of their port.
    void completeUploadByRadio() {
        test::RadioUpload r;
        M.DTMFComPort = 3;
        M.WhichSend = 2;
        M.TxTemp = 300;
        M.DTMFDigitDelay = 0;
        M.DVRWrite = true; // nothing of it goes by radio
        int steps = 0;
        QCOMPARE(fSendUpdate(true, [&] { ++steps; }), Success);
        // The track information still takes its three steps, though none of it is played.
        QCOMPARE(steps, 1014);
        // The first wait is TxTemp, which gives the transmitter its time before any key sounds.
        QCOMPARE(r.clock.sleeps.first(), 300);
        QVERIFY(r.air.allKeyed());
        QVERIFY(!r.ptt.isOpen());
        QVERIFY(!r.air.keys().contains(QLatin1Char('?')));
        // commandsOnAir splits the keys at M.Terminator, and asHeard uses it to find the *9020
        // line that changes nothing, so it has to be set before both calls.
        M.Terminator = QStringLiteral("#");
        const QList<Heard> heard = commandsOnAir(r.air.keys());
        const QList<Heard> expected = asHeard(test::completeUploadLines());
        // The sizes must agree first, as the loop indexes both lists with the same i.
        QCOMPARE(heard.size(), expected.size());
        for (qsizetype i = 0; i < heard.size(); ++i) {
            QVERIFY2(heard[i] == expected[i],
                     qPrintable(QStringLiteral("%1: heard %2 on port %3, expected %4 on port %5")
                                    .arg(i)
                                    .arg(heard[i].keys)
                                    .arg(heard[i].port)
                                    .arg(expected[i].keys)
                                    .arg(expected[i].port)));
        }
        // The run ends with the lock code once more.
        QVERIFY(r.air.keys().endsWith(QLatin1String("B1#B1#")));
        QCOMPARE(M.CurrentPortUnlock[2], QStringLiteral("8642"));
    }

    void radioChangesOnly_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("element");
        // The entire key sequence of the run. "2468#*80090#A0#A0#" is the unlock code of port 2,
        // the command, the lock code that closes the group and the one that ends the run; with
        // nothing changed only the last remains.
        QTest::addColumn<QString>("keys");
        QTest::newRow("nothing") << QString() << 0 << "A0#";
        QTest::newRow("courtesy tone 7 segment 2")
            << "CTSegment2Changed" << 7 << "1357#*32070*20*607*0*#A0#A0#";
        QTest::newRow("CW identifier of port 3")
            << "CWID1Changed" << 3 << "369#*80029103929390#A0#A0#";
        QTest::newRow("constant ID of port 2 opens its own group")
            << "ConstantIDChanged" << 2 << "2468#*80090#A0#A0#";
    }
    void radioChangesOnly() {
        QFETCH(QString, flag);
        QFETCH(int, element);
        QFETCH(QString, keys);
        test::RadioUpload r;
        M.TxTemp = 250;
        // The "nothing" row has no flag name, so there is nothing to look up.
        if (!flag.isEmpty()) FindChangeFlag(flag)->flag(element) = true;
        QCOMPARE(fSendUpdate(false), Success);
        QCOMPARE(r.air.keys(), keys);
        QVERIFY(r.air.allKeyed());
        QCOMPARE(r.clock.sleeps.first(), 250);
        // The port is opened once for the whole run, not for each group of commands.
        QCOMPARE(r.ptt.opens, 1);
        QVERIFY(!r.ptt.isOpen());
    }

    // A key found, after its item's flags were cleared, not to have been played whole: the run
    // stops, and that item and every later one are still to be sent.
    void radioKeyFoundCutAfterItsItemWasSent() {
        test::RadioUpload r;
        // Three items in a row, so the test can see the flag of the cut item, of the one already
        // under way and of one still to come.
        M.FanTimeChanged = M.XmtDelayChanged = M.TimeoutLinkChanged = true;
        const QString fanTime = QStringLiteral("*1004") + M.FanTime + M.Terminator;
        // Picks the key that completes the fan time command: the condition holds once everything
        // heard so far ends with it.
        r.air.cutLater = [&](const QString& heard) { return heard.endsWith(fanTime); };
        QCOMPARE(fSendUpdate(false), Failure);
        QVERIFY(r.air.told);
        // The next command follows the fan time on the air, which proves that the engine had moved
        // on before it learned of the cut.
        QVERIFY(r.air.keys().contains(fanTime + QStringLiteral("*1022")));
        QVERIFY(M.FanTimeChanged && M.XmtDelayChanged && M.TimeoutLinkChanged);
        QCOMPARE(r.ui.titles(), QStringList{QLatin1String(SystemErrorTitle)});
        QVERIFY(r.ui.texts().first().contains(QStringLiteral("sound output")));
        QVERIFY(!r.ptt.isOpen());
    }

    void radioRefusesTheTerminatorInsideAValue() {
        test::RadioUpload r;
        // The value holds the terminator, which would end the command early on the air. It is
        // refused before the transmitter port is opened.
        M.DTMFMemory[1] = QStringLiteral("1 #");
        QCOMPARE(fSendUpdate(true), Failure);
        QCOMPARE(r.ptt.opens, 0);
        QCOMPARE(r.air.keys(), QString());
        QCOMPARE(r.ui.titles(), QStringList{QLatin1String(UnsendableValueTitle)});
        QVERIFY(r.ui.texts().first().contains(QStringLiteral("DTMF(1)")));
    }

    void radioWithoutItsPttPort() {
        test::RadioUpload r;
        // With no way to key the transmitter, the run must fail before a single key is played.
        r.ptt.refuseOpen = true;
        QCOMPARE(fSendUpdate(true), Failure);
        QCOMPARE(r.air.keys(), QString());
        QCOMPARE(r.ui.titles(), QStringList{QStringLiteral("Com Port for PTT Port Error")});
    }
};

// No GUI application is created: message boxes are answered by the scripted interface, so these
// tests need no display.
QTEST_GUILESS_MAIN(TestUpload)
#include "test_upload.moc"
