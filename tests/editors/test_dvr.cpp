// Recording a sound file into a DVR track: the command lines against the simulated controller
// on a pseudo-terminal, the keys on the air in DTMF mode, and every way it can go wrong.

#include "editors/dvr/dvr_recording.h"
#include "link/dtmf.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/support/forwarding_ui.h"
#include "tests/support/recording_audio.h"

#include <QTest>

using namespace kvx;
using namespace kvx::test;

namespace {

// The audio fakes below note this path and never open it.
const QString Wav = QStringLiteral("/sounds/club net.wav");

// Notes in the serial port's count of writes when the file was played.
class FileAudio final : public AudioOutput {
public:
    // Becomes the global audio output, and the destructor leaves none set. It keeps a pointer to
    // the port, so it has to be declared after the link that owns the port.
    explicit FileAudio(const CountingPort* port) : port_(port) { setAudio(this); }
    ~FileAudio() override { setAudio(nullptr); }
    bool playWav(const QByteArray&) override { return true; }
    bool playFile(const QString& path) override {
        files.append(path);
        // The number of writes made so far is also the index of the next one: after the bare "\r",
        // two commands and "G" it is 4, and "S" will be write 4.
        writesBefore.append(static_cast<int>(port_->written.size()));
        return playable;
    }
    void stop() override {}
    // To a caller that waits for the sound to end, it has already ended.
    bool isPlaying() const override { return false; }

    QStringList files;
    QList<int> writesBefore;
    bool playable = true;

private:
    const CountingPort* port_;
};

// What goes on the air, in one log with the PTT port's own steps: "tone K" for each key
// heard, "file P" for the sound file, each marked when the transmitter was not keyed.
class Air final : public AudioOutput {
public:
    // Writes into the port's own log, so sounds and port steps share one order. It holds a
    // reference, and the port must outlive it.
    explicit Air(FakePttPort& port) : port_(port) { setAudio(this); }
    ~Air() override { setAudio(nullptr); }
    bool playWav(const QByteArray& wav) override {
        // The sound is decoded back into its key, so the log holds what a receiver would hear and
        // not what the sender meant to play.
        note(QStringLiteral("tone ") + decodeImages({wav}));
        return true;
    }
    bool playFile(const QString& path) override {
        // Noted before the result is returned, so a file that fails to play takes its place in the
        // log as well.
        note(QStringLiteral("file ") + path);
        return playable;
    }
    void stop() override {}
    bool isPlaying() const override { return false; }

    bool playable = true;

private:
    // The added word makes an entry differ from the expected text, so a sound sent without a keyed
    // transmitter fails the comparison.
    void note(const QString& what) { port_.log.append(port_.keyed() ? what : what + " UNKEYED"); }
    FakePttPort& port_;
};

// Boxes go into the same log, so their place among the port's steps shows.
class LoggedUi final : public test::ForwardingUi {
public:
    LoggedUi(ScriptedUi& inner, QStringList& log) : ForwardingUi(inner), log_(log) {}
    Answer messageBox(const MessageBoxRequest& r) override {
        // Logged before the box is passed on, so its entry stands at the moment the box appears.
        log_.append(QStringLiteral("box ") + r.title);
        return ForwardingUi::messageBox(r);
    }
    void beep() override {}

private:
    QStringList& log_;
};

// Consecutive "tone" entries joined into one "keys ..." entry.
QStringList joinKeys(const QStringList& log) {
    QStringList out;
    for (const QString& e : log) {
        if (e.startsWith(QLatin1String("tone ")) && !e.endsWith(QLatin1String("UNKEYED")) &&
            !out.isEmpty() && out.last().startsWith(QLatin1String("keys ")))
            out.last() += e.mid(5);
        else if (e.startsWith(QLatin1String("tone ")) && !e.endsWith(QLatin1String("UNKEYED")))
            out.append(QStringLiteral("keys ") + e.mid(5));
        else
            out.append(e);
    }
    return out;
}

// Sets up sending by radio. The order of the members matters: `air` and `logged` take references
// to `port` and `ui`, so those must be built earlier and are destroyed later.
struct RadioLink {
    TestHome home;
    ManualClock clock;
    ScriptedUi ui;
    FakePttPort port;
    Air air{port};
    LoggedUi logged{ui, port.log};
    RadioLink() {
        M = SettingsModel{};
        ClearAllData();
        // 0 selects DTMF over the radio instead of a serial port.
        M.ComPort = 0;
        // Port 2 appears in the log as /dev/ttyUSB1.
        M.DTMFComPort = 2;
        M.WhichSend = 1;
        M.DTMFDigitDelay = 60;
        // WhichSend is 1, so the log must begin with this code. The different code at index 2
        // would show up if the wrong one were taken.
        M.CurrentPortUnlock[1] = QStringLiteral("123");
        M.CurrentPortUnlock[2] = QStringLiteral("999");
        M.Lock = QStringLiteral("456");
        M.Terminator = QStringLiteral("#");
    }
};

// Chooses the track and the file as the window would, then sends.
void record(int track, const QString& file) {
    DVRRecording dvr;
    dvr.DVRTrackSet_Click(track);
    dvr.WavFileName = file;
    dvr.SendTo900_Click();
}

} // namespace

// Each test builds its own link and audio fake, runs one recording and then compares what was
// written, played and told to the user. The checks on the port and on M.CommError make sure that
// each serial outcome, good or bad, leaves nothing open or flagged for the next transfer.
class TestDvr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serialLinesBracketTheFile_data() {
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("number");
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("10") << 10 << "10";
        QTest::newRow("12") << 12 << "12";
        QTest::newRow("19") << 19 << "19";
    }
    // Follows one good recording from the first write to the closing message. For track 12 the
    // commands are "1*700212" and "1*700112"; "G" starts the recording and "S" ends it, both sent
    // without a carriage return.
    void serialLinesBracketTheFile() {
        QFETCH(int, track);
        QFETCH(QString, number);
        SimulatedLink link;
        FileAudio audio(&link.port);
        record(track, Wav);

        const QList<QByteArray> expected = {"\r", "1*7002" + number.toLatin1() + "\r",
                                            "1*7001" + number.toLatin1() + "\r", "G", "S"};
        QCOMPARE(link.port.written, expected);
        QVERIFY(link.settle()); // the second line is not acknowledged
        // The simulator lists the lines it understood, so the bare "\r" at the start and the line
        // ends are not in it.
        QCOMPARE(link.sim.lines(), (QList<QByteArray>{"1*7002" + number.toLatin1(),
                                                      "1*7001" + number.toLatin1(), "G", "S"}));
        QCOMPARE(audio.files, QStringList{Wav});
        QCOMPARE(audio.writesBefore, QList<int>{4}); // after "G", before "S"
        QCOMPARE(link.ui.titles(), QStringList{"KVX"});
        QCOMPARE(link.ui.texts(), QStringList{"Wav File Upload Complete."});
        QCOMPARE(link.ui.boxes[0].request.icon, Icon::Information);
        QCOMPARE(link.ui.boxes[0].request.buttons, Buttons::OK);
        QVERIFY(!serialPort().isOpen());
        QVERIFY(!M.CommError);
    }

    void refusedTrackCommandStopsBeforeRecording() {
        SimulatedLink link;
        FileAudio audio(&link.port);
        // The pattern matches the first command alone, so this tests a refusal before the second
        // one goes out.
        link.sim.addFault(kd900sim::Fault::nack().on("^1\\*7002"));
        record(12, Wav);

        // Neither the second command nor "G" follows, so the controller is never put into
        // recording.
        QCOMPARE(link.port.written, (QList<QByteArray>{"\r", "1*700212\r"}));
        QCOMPARE(link.ui.titles(), QStringList{"KD900 Communications Error"});
        const QStringList lines = link.ui.texts().first().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(),
                 QStringLiteral("KVX receive a NACK from the KD900 after sending it a command "
                                "string"));
        // The text is split at "\r\n" pairs, so the command keeps its own "\r". It is shown
        // without the leading "1" that was sent.
        QVERIFY(lines.contains(QStringLiteral("*700212\r")));
        QVERIFY(audio.files.isEmpty());
        QVERIFY(!serialPort().isOpen());
        QVERIFY(!M.CommError);
    }

    // The port could not be opened: the user has been told, and nothing is played or claimed.
    void portThatCannotOpenRecordsNothing() {
        SimulatedLink link;
        FileAudio audio(&link.port);
        // Points COM2 at a path that does not exist, so opening it fails. The file has to be
        // written before the recording starts.
        writeBytes(link.home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM2=" + link.home.file(QStringLiteral("no-such-port")).toUtf8() +
                       "\r\n");
        M.ComPort = 2;
        record(1, Wav);

        QCOMPARE(link.ui.titles(), QStringList{"Serial Port Error"});
        QVERIFY(link.port.written.isEmpty());
        QVERIFY(audio.files.isEmpty());
        QVERIFY(!serialPort().isOpen());
        QVERIFY(!M.CommError);
    }

    // "S" still ends the recording, but the track did not get the file, and the user hears so.
    void fileThatCannotBePlayedIsReported() {
        SimulatedLink link;
        FileAudio audio(&link.port);
        audio.playable = false;
        record(3, Wav);

        // The recording was already started with "G", so it must be ended even though no sound was
        // played. The failure message replaces the one about completion.
        QCOMPARE(link.port.written.last(), QByteArray("S"));
        QCOMPARE(link.ui.titles(), QStringList{"DVR Wave Record"});
        QCOMPARE(link.ui.texts().first(),
                 QStringLiteral("The Wav file could not be played:\r\n") + Wav +
                     QStringLiteral("\r\n\r\nDVR track 3 has not received it."));
        QCOMPARE(link.ui.boxes[0].request.icon, Icon::Exclamation);
        QVERIFY(!serialPort().isOpen());
    }

    void withoutAFileNothingIsSent_data() {
        QTest::addColumn<int>("comPort");
        QTest::newRow("serial") << 1;
        QTest::newRow("dtmf") << 0;
    }
    // The missing file is noticed before either way of sending starts: the port is not even
    // opened, and the message names the chosen track.
    void withoutAFileNothingIsSent() {
        QFETCH(int, comPort);
        SimulatedLink link;
        FileAudio audio(&link.port);
        M.ComPort = comPort;
        record(7, QString());

        QCOMPARE(link.ui.titles(), QStringList{"DVR Wave Record"});
        QCOMPARE(link.ui.texts().first(),
                 QStringLiteral("No Wav file has been chosen.\r\n\r\nPlease use 'Load Wav' to "
                                "choose the file to record into DVR track 7"));
        QCOMPARE(link.port.opens, 0);
        QVERIFY(link.port.written.isEmpty());
        QVERIFY(audio.files.isEmpty());
    }

    void radioPlaysBothCommandsBetweenUnlockAndLock_data() {
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("digits");
        QTest::newRow("10 is one and zero") << 10 << "10";
        QTest::newRow("12") << 12 << "12";
        QTest::newRow("5") << 5 << "5";
    }
    // Both commands appear in one "keys" entry because nothing but tones lies between them. The
    // lock code follows the file, and the transmitter is off before the user is told.
    void radioPlaysBothCommandsBetweenUnlockAndLock() {
        QFETCH(int, track);
        QFETCH(QString, digits);
        RadioLink r;
        record(track, Wav);

        const QStringList expected = {
            "open /dev/ttyUSB1",
            "dtr on",
            "rts off",
            "keys 123#*7002" + digits + "#*7001" + digits + "#",
            "file " + Wav,
            "keys 456#",
            "dtr off",
            "rts off",
            "close",
            "box KVX", // told once the transmitter is off
        };
        QCOMPARE(joinKeys(r.port.log), expected);
        QCOMPARE(r.ui.texts(), QStringList{"Wav File Upload Complete."});
        // 500 ms after keying up, and again between the two commands.
        const int firstCommandKeys = 4 + 5 + digits.size() + 1;
        QCOMPARE(r.clock.sleeps.first(), 500);
        // Each key is followed by one pause. For track 12 the first command has 4 keys for "123#",
        // 5 for "*7002", 2 for the track and 1 for "#", 12 in all. After the first pause at index
        // 0, the second long one is at index 13.
        QCOMPARE(r.clock.sleeps.at(1 + firstCommandKeys), 500);
        // The pauses between keys are of another length, so exactly two long ones may be found.
        QCOMPARE(r.clock.sleeps.count(500), 2);
        QVERIFY(!M.CommError);
    }

    void radioWithAFileThatCannotBePlayed() {
        RadioLink r;
        r.air.playable = false;
        record(1, Wav);
        // The first five entries are the open, the two line settings, the keys and the failed
        // file. From there on the lock code is still sent and the transmitter released before the
        // failure is reported.
        QCOMPARE(joinKeys(r.port.log).mid(5),
                 (QStringList{"keys 456#", "dtr off", "rts off", "close", "box DVR Wave Record"}));
    }

    // Without a keyed transmitter nothing would reach the controller.
    void pttPortThatCannotOpenSendsNothing() {
        RadioLink r;
        r.port.refuseOpen = true;
        record(1, Wav);
        QCOMPARE(r.ui.titles(), QStringList{"Com Port for PTT Port Error"});
        // The log ends with the failed opening and its message: no line is switched, no key is
        // played and, as checked next, no time is spent waiting.
        QCOMPARE(joinKeys(r.port.log),
                 (QStringList{"open /dev/ttyUSB1", "box Com Port for PTT Port Error"}));
        QVERIFY(r.clock.sleeps.isEmpty());
    }

    void choosingTheFile() {
        ScriptedUi ui;
        DVRRecording dvr;
        // One path for one dialog. The second call to GetFile_Click finds none left, which counts
        // as cancelling.
        ui.openFile(Wav);
        dvr.GetFile_Click();
        QCOMPARE(dvr.WavFileName, Wav);
        // The reference is used up before the next click, which adds an entry to the list and may
        // move its contents.
        const FileChoice& c = ui.fileChoices.first();
        QCOMPARE(c.filter, QStringLiteral("Wav Files (*.wav) | *.wav"));
        QCOMPARE(c.title, QStringLiteral("Open Wav File"));
        QVERIFY(c.fileMustExist && c.pathMustExist && c.hideReadOnly);
        QVERIFY(c.fileName.isEmpty());

        dvr.GetFile_Click(); // cancelled: the earlier choice stays
        QCOMPARE(ui.fileChoices.size(), 2);
        QCOMPARE(dvr.WavFileName, Wav);
        QVERIFY(ui.boxes.isEmpty());
    }

    // Track 1 is preselected and 19 is accepted. 20 is ignored without a message, and the earlier
    // choice stays.
    void trackChoice() {
        DVRRecording dvr;
        QCOMPARE(dvr.DVRTrack, 1);
        dvr.DVRTrackSet_Click(19);
        QCOMPARE(dvr.DVRTrack, 19);
        dvr.DVRTrackSet_Click(20);
        QCOMPARE(dvr.DVRTrack, 19);
    }
};

// No widgets are created here, since boxes and file dialogs are scripted, so an application object
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestDvr)
#include "test_dvr.moc"
