#include "download/dump.h"
#include "download/progress_window.h"
#include "link/serial.h"
#include "tests/download/line_numbering.h"
#include "tests/download/recording_progress.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/support/watched_fifo.h"
#include "tools/kd900sim/memory_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <chrono>
#include <memory>
#include <thread>

using namespace kvx;
using namespace kvx::test;
using kd900sim::Dump;
using kd900sim::DumpFault;
using kd900sim::Fault;
using kd900sim::Pacing;

Q_DECLARE_METATYPE(Pacing)
Q_DECLARE_METATYPE(Dump)

namespace {

QList<QByteArray> numberedLines(int count) {
    QList<QByteArray> lines;
    for (int i = 0; i < count; ++i)
        lines.append(QByteArray::number(i) + ',' + QByteArray::number(i % 256));
    return lines;
}

QByteArray joinedWithCrLf(const QList<QByteArray>& lines) {
    QByteArray all;
    for (const QByteArray& l : lines) all += l + "\r\n";
    return all;
}

// How often the serial timers tick, in step with the simulator: once per pass of a dump, which
// counts the passes of an exchange, or as seldom as a whole image needs.
enum class Ticks { PerPass, Image };

// A link to the simulator plus the dump file names in the test's program folder.
struct DumpLink : SimulatedLink {
    RecordingProgress progress;
    const QString Memfile = home.file(QStringLiteral("download.mem"));
    const QString RTCMemfile = home.file(QStringLiteral("rtcdownload.mem"));
    const QString APMemfile = home.file(QStringLiteral("apdownload.mem"));
    SteppedTicks ticking;
    explicit DumpLink(Ticks ticks = Ticks::Image)
        : ticking(*this, ticks == Ticks::PerPass ? 1 : SteppedTicks::ForWholeImages) {
        M.Lock = QStringLiteral("4321");
        M.Terminator = QStringLiteral("#");
        accessCodes(M.Lock, M.Terminator);
    }
    QString path(Dump d) const {
        return d == Dump::Main ? Memfile : d == Dump::RTC ? RTCMemfile : APMemfile;
    }
    QByteArray file(Dump d) const { return readBytes(path(d)); }
    int run(Dump d) const {
        switch (d) {
        case Dump::Main:
            return KD900Download(Memfile);
        case Dump::RTC:
            return RTCDownload(RTCMemfile);
        case Dump::AP:
            return APDownload(APMemfile);
        }
        return -1;
    }
    // What the simulator has received and acknowledged, once it has read all the program wrote
    // (the last lines, a dump's acknowledgement or its lock line, are answered by nothing the
    // program waits for).
    QList<QByteArray> lines() {
        settle();
        return sim.lines();
    }
    int acknowledgements() {
        settle();
        return sim.dumpAcknowledgements();
    }
    int countOf(const QByteArray& line) { return int(lines().count(line)); }
    void checkEndState() const {
        QVERIFY(!port.isOpen());
        QVERIFY(!timers.serialTimerEnabled());
        QVERIFY(!timers.serialTimer2Enabled());
        QCOMPARE(M.SerialTimerTicks, 0);
        QVERIFY(!M.PortError);
        QVERIFY(!progress.visible);
    }
};

const QList<QByteArray> RtcRecords = {"T101146520001\r\n", "T205\x05\x06\r\n",
                                      "T310123\xFF\xFF\r\n"};
const QList<QByteArray> ApRecords = {"RA0125551234\r\n", "RT001976\r\n", "RS123\r\n", "RR4\r\n"};

} // namespace

class TestDump : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mainDumpEqualsTheImage_data() {
        QTest::addColumn<Pacing>("pacing");
        QTest::newRow("lock-step") << Pacing::LockStep;
        QTest::newRow("burst") << Pacing::Burst;
        QTest::newRow("split lines") << Pacing::SplitLine;
    }
    void mainDumpEqualsTheImage() {
        QFETCH(Pacing, pacing);
        DumpLink link;
        SettingsModel config;
        config.HangTime1[1] = QStringLiteral("55");
        config.Macro[7] = QStringLiteral("012 265");
        config.Lock = QStringLiteral("4321");
        const QList<QByteArray> image = kd900sim::EncodeMainImage(config);
        link.sim.setMainImage(image);
        link.sim.setPacing(pacing);

        QCOMPARE(KD900Download(link.Memfile), Success);
        QCOMPARE(link.file(Dump::Main), joinedWithCrLf(image));
        QVERIFY(link.ui.boxes.isEmpty());
        link.checkEndState();
        QCOMPARE(link.progress.caption, QStringLiteral("Downloading From KD900"));
        QCOMPARE(link.progress.max, 4096);
        QCOMPARE(link.progress.onlyLabel(), std::optional(ProgressLabel::Downloading));
        QVERIFY(link.progress.barVisible);

        const QList<QByteArray> lines = link.lines();
        QCOMPARE(lines.mid(0, 2), (QList<QByteArray>{"OK", "1SendEram"}));
        QVERIFY(!lines.contains("4321#")); // the main dump sends no lock command
        if (pacing == Pacing::LockStep) {
            // One "OK" per non-empty read: every line and the end marker came in one read each.
            QCOMPARE(link.acknowledgements(), image.size() + 1);
            QCOMPARE(link.progress.value, int(image.size()) - 1);
        }
        QFile f(link.Memfile);
        QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // The simulator's thread held up at every line, far longer than the five passes a silent
    // dump allows, as a busy machine may hold it: the ticks wait for it, and the dump goes
    // through.
    void simulatorHeldUpAtEveryLine() {
        DumpLink link(Ticks::PerPass);
        link.sim.setLineObserver([](const kd900sim::TranscriptEntry&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        });
        const QList<QByteArray> image = numberedLines(4);
        link.sim.setMainImage(image);
        QCOMPARE(KD900Download(link.Memfile), Success);
        QCOMPARE(link.file(Dump::Main), joinedWithCrLf(image));
        QVERIFY(link.ui.boxes.isEmpty());
    }

    void mainDumpEndings_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QByteArray>("endMarker");
        QTest::addColumn<int>("joinWith");
        QTest::addColumn<int>("expectedLines");
        QTest::newRow("last line and Complete in one read")
            << 5 << QByteArray("Complete") << 5 << 5;
        QTest::newRow("plus as end marker") << 5 << QByteArray("+") << 0 << 5;
        QTest::newRow("exactly 4097 lines, no marker") << 4097 << QByteArray() << 0 << 4097;
        QTest::newRow("more than 4097 lines") << 4100 << QByteArray() << 0 << 4097;
    }
    void mainDumpEndings() {
        QFETCH(int, lines);
        QFETCH(QByteArray, endMarker);
        QFETCH(int, joinWith);
        QFETCH(int, expectedLines);
        DumpLink link;
        const QList<QByteArray> image = numberedLines(lines);
        link.sim.setMainImage(image);
        link.sim.setEndMarker(Dump::Main, endMarker);
        if (joinWith > 0) link.sim.addDumpFault(Dump::Main, DumpFault::joinWithNext(joinWith));
        QCOMPARE(KD900Download(link.Memfile), Success);
        QCOMPARE(link.file(Dump::Main), joinedWithCrLf(image.mid(0, expectedLines)));
        QVERIFY(link.ui.boxes.isEmpty());
        link.checkEndState();
    }

    // A line lost, added or repeated on the way would shift every later value into another
    // setting: the dump stops at the first line whose number breaks the numbering its first
    // lines started (from any number, decimal or hexadecimal), acknowledges nothing more and
    // fails with the box that says which line; the file keeps what came. Lines without a
    // number are taken as they come.
    void mainDumpOutOfOrder_data() {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<int>("brokenLine"); // 0: the dump completes
        QTest::addColumn<QString>("found");
        QList<QByteArray> values;
        for (int i = 0; i < 40; ++i) values << QByteArray::number(i % 256);
        for (const auto& [numberingName, numbering] : Numberings)
            for (const auto& [faultName, fault] : LineFaults) {
                const FaultyLines f =
                    WithLineFault(NumberedLines(values, numbering), numbering, fault, 21);
                QTest::addRow("%s, %s", numberingName, faultName)
                    << f.lines << f.brokenLine << f.found;
            }
        const QList<QByteArray> image = numberedLines(40);
        // A first line lost cannot be told from a numbering that starts one later.
        QTest::newRow("first line dropped") << image.mid(1) << 0 << QString();
        QList<QByteArray> garbled = image;
        garbled[5] = "5x,5";
        QTest::newRow("index not a number")
            << garbled << 6 << QStringLiteral("Line 6 carries the index \"5x\" where 5 was due.");
        QList<QByteArray> padded = image;
        padded[7] = "007,7";
        QTest::newRow("leading zeros") << padded << 0 << QString();
        // Without numbers a line lost goes unseen.
        QList<QByteArray> valuesOnly;
        for (const QByteArray& line : image) valuesOnly.append(line.mid(line.indexOf(',') + 1));
        valuesOnly.removeAt(20);
        QTest::newRow("values only, a line dropped") << valuesOnly << 0 << QString();
    }
    void mainDumpOutOfOrder() {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(int, brokenLine);
        QFETCH(QString, found);
        DumpLink link;
        link.sim.setMainImage(lines);
        if (brokenLine == 0) {
            QCOMPARE(KD900Download(link.Memfile), Success);
            QCOMPARE(link.file(Dump::Main), joinedWithCrLf(lines));
            QVERIFY(link.ui.boxes.isEmpty());
            return;
        }
        QCOMPARE(KD900Download(link.Memfile), Failure);
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("Serial Data Error")});
        const MessageBoxRequest box = link.ui.boxes.first().request;
        QCOMPARE(box.text,
                 QStringLiteral("Data from the KD900 did not successfully download. Please try "
                                "again. Press OK to continue.\r\n\r\nIts lines arrived out of "
                                "order. ") +
                     found);
        QCOMPARE(box.buttons, Buttons::OK);
        QCOMPARE(link.file(Dump::Main), joinedWithCrLf(lines.mid(0, brokenLine)));
        QCOMPARE(link.acknowledgements(), brokenLine - 1);
        link.checkEndState();
    }

    // The simulator's garbled answer in place of the acknowledgement of line 1498 arrives as
    // line 1499 of the dump.
    void mainDumpWithAGarbledLine() {
        DumpLink link;
        link.sim.setMainImage(numberedLines(1600));
        const std::optional<Fault> garbage =
            kd900sim::ParseFault(QStringLiteral("garbage:0777,XYZ\\r\\n@1500x1"));
        QVERIFY(garbage);
        link.sim.addFault(*garbage);
        QCOMPARE(KD900Download(link.Memfile), Failure);
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("Serial Data Error")});
        QVERIFY(link.ui.texts().first().endsWith(
            QStringLiteral("Line 1499 carries the index \"0777\" where 1498 was due.")));
        QVERIFY(readBytes(link.Memfile).endsWith("1497,217\r\n0777,XYZ\r\n"));
        link.checkEndState();
    }

    void mainDumpLineSplitOverTwoReads() {
        // Line 123 comes as "12", then its rest together with line 124: from then on the
        // dump is a line behind, and the lines still waiting when "Complete" arrives are
        // written before it ends.
        DumpLink link;
        const QList<QByteArray> image = numberedLines(200);
        link.sim.setMainImage(image);
        link.sim.addDumpFault(Dump::Main, DumpFault::split(123, 2));
        QCOMPARE(KD900Download(link.Memfile), Success);
        QCOMPARE(link.file(Dump::Main), joinedWithCrLf(image));
        QCOMPARE(link.acknowledgements(), image.size() + 1);
        link.checkEndState();
    }

    void completeWithItsOwnLineEndIsWrittenAndWaitsForSilence() {
        DumpLink link(Ticks::PerPass);
        link.sim.setMainImage(numberedLines(3));
        link.sim.setEndMarker(Dump::Main, "Complete\r\n");
        QCOMPARE(KD900Download(link.Memfile), Failure);
        QCOMPARE(link.file(Dump::Main), joinedWithCrLf(numberedLines(3)) + "Complete\r\n");
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("Serial Timeout")});
    }

    void silenceEndsADump_data() {
        QTest::addColumn<Dump>("dump");
        QTest::addColumn<QString>("board");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("main") << Dump::Main << "KD900" << QByteArray("0,0\r\n1,1\r\n2,2\r\n");
        QTest::newRow("RTC") << Dump::RTC << "RTC" << QByteArray(RtcRecords[0] + "\r\n");
        QTest::newRow("autopatch") << Dump::AP << "LX5" << QByteArray(ApRecords[0] + "\r\n");
    }
    void silenceEndsADump() {
        QFETCH(Dump, dump);
        QFETCH(QString, board);
        QFETCH(QByteArray, kept);
        DumpLink link(Ticks::PerPass);
        SteppedTicks& ticking = link.ticking;
        link.sim.setMainImage(numberedLines(10));
        link.sim.setRecords(Dump::RTC, RtcRecords);
        link.sim.setRecords(Dump::AP, ApRecords);
        link.sim.addDumpFault(dump, DumpFault::stopAfter(dump == Dump::Main ? 3 : 1));
        int silentTicks = 0;
        ticking.onYield = [&] { silentTicks = M.SerialTimerTicks; };

        QCOMPARE(link.run(dump), Failure);
        QCOMPARE(silentTicks, 5);
        QCOMPARE(link.ui.boxes.size(), 1);
        const auto& box = link.ui.boxes.first().request;
        QCOMPARE(box.title, QStringLiteral("Serial Timeout"));
        QCOMPARE(box.text, QStringLiteral("Data from the ") + board +
                               QStringLiteral(" did not successfully download. Please try again. "
                                              "Press OK to continue."));
        QCOMPARE(box.buttons, Buttons::OK);
        QCOMPARE(link.file(dump), kept); // the partial file stays
        link.checkEndState();
        // The boards are locked again on the way out; the main dump sends no lock.
        if (dump != Dump::Main) QCOMPARE(link.lines().last(), QByteArray("4321#"));
    }

    void wholeTransferLimit_data() {
        QTest::addColumn<Dump>("dump");
        QTest::addColumn<int>("limit");
        QTest::newRow("main") << Dump::Main << 360;
        QTest::newRow("RTC") << Dump::RTC << 180;
        QTest::newRow("autopatch") << Dump::AP << 180;
    }
    void wholeTransferLimit() {
        QFETCH(Dump, dump);
        QFETCH(int, limit);
        DumpLink link(Ticks::PerPass);
        SteppedTicks& ticking = link.ticking;
        QList<QByteArray> records;
        for (int i = 0; i < limit + 50; ++i) records.append("RA" + QByteArray::number(i) + "\r\n");
        link.sim.setMainImage(numberedLines(limit + 50));
        link.sim.setRecords(dump, records);
        QCOMPARE(link.run(dump), Failure);
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("Serial 2 Timeout")});
        QCOMPARE(ticking.ticks2, limit + 1);
        link.checkEndState();
    }

    void cancel() {
        DumpLink link(Ticks::PerPass);
        SteppedTicks& ticking = link.ticking;
        link.sim.setMainImage(numberedLines(100));
        int yields = 0;
        ticking.onYield = [&] {
            if (++yields == 10) M.CancelDownload = true; // the progress window's Escape
        };
        QCOMPARE(KD900Download(link.Memfile), Failure);
        QVERIFY(!M.CancelDownload);
        QCOMPARE(link.ui.boxes.size(), 1);
        QCOMPARE(link.ui.boxes.first().request.title, QStringLiteral("KVX"));
        QCOMPARE(link.ui.boxes.first().request.text,
                 QStringLiteral("Download Canceled. Click OK to return to KVX"));
        QCOMPARE(link.clock.sleeps.last(), 100);
        link.checkEndState();

        // A Cancel pressed between dumps stops the next one at its first pass.
        link.ui.boxes.clear();
        link.sim.setRecords(Dump::RTC, RtcRecords);
        ticking.onYield = {};
        M.CancelDownload = true;
        QCOMPARE(RTCDownload(link.RTCMemfile), Failure);
        QVERIFY(!M.CancelDownload);
        QCOMPARE(link.ui.texts(),
                 QStringList{QStringLiteral("Download Canceled. Click OK to return to KVX")});
        QCOMPARE(link.lines().last(), QByteArray("4321#"));
    }

    void portThatCannotBeOpenedCreatesNoFile_data() {
        QTest::addColumn<Dump>("dump");
        QTest::newRow("main") << Dump::Main;
        QTest::newRow("RTC") << Dump::RTC;
        QTest::newRow("autopatch") << Dump::AP;
    }
    void portThatCannotBeOpenedCreatesNoFile() {
        QFETCH(Dump, dump);
        DumpLink link;
        M.ComPort = 5;
        writeBytes(link.home.file(QStringLiteral("kvx.ini")),
                   "[Ports]\r\nCOM5=/nonexistent/tty\r\n");
        QCOMPARE(link.run(dump), Failure);
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("Serial Port Error")});
        QVERIFY(!QFile::exists(link.path(dump)));
        QVERIFY(!M.PortError);
        QVERIFY(!link.progress.visible);
    }

    // A dump file that is a folder or a pipe: the dump stops before its request with the box
    // saying so; the pipe is not opened to wait for a reader, the folder is left alone.
    void dumpFileThatIsNotARegularFile_data() {
        QTest::addColumn<Dump>("dump");
        QTest::addColumn<bool>("pipe");
        QTest::newRow("main, pipe") << Dump::Main << true;
        QTest::newRow("main, folder") << Dump::Main << false;
        QTest::newRow("RTC, pipe") << Dump::RTC << true;
        QTest::newRow("autopatch, folder") << Dump::AP << false;
    }
    void dumpFileThatIsNotARegularFile() {
        QFETCH(Dump, dump);
        QFETCH(bool, pipe);
        DumpLink link;
        const QString path = link.path(dump);
        std::unique_ptr<WatchedFifo> fifo;
        if (pipe) {
            fifo = std::make_unique<WatchedFifo>(path);
            QVERIFY(fifo->made());
        } else {
            QVERIFY(QDir().mkdir(path));
        }
        QCOMPARE(link.run(dump), Failure);
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("***** KVX SYSTEM ERROR *****")});
        QVERIFY2(link.ui.boxes[0].request.text.contains(
                     QStringLiteral("Error = Path/File access error (") + path +
                     QStringLiteral(" is a folder, a device or a pipe, not a regular file)")),
                 qPrintable(link.ui.boxes[0].request.text));
        link.checkEndState();
        QVERIFY(!link.lines().contains(dump == Dump::Main  ? "1SendEram"
                                       : dump == Dump::RTC ? "1SendRTCEram"
                                                           : "1SendAPEram"));
        if (fifo) QCOMPARE(fifo->openings(), 0);
        QVERIFY(!QFileInfo(path).isFile());
    }

    void rtcRecords() {
        DumpLink link;
        link.sim.setRecords(Dump::RTC, RtcRecords);
        // The board refuses the first request once, then sends a stray "T3C" ahead of its
        // second record; the last record comes in the same read as "Complete".
        link.sim.addFault(Fault::nack().on("^1SendRTCEram$").times(1));
        link.sim.addDumpFault(Dump::RTC, DumpFault::insertBefore(2, "T3C", 150));
        link.sim.addDumpFault(Dump::RTC, DumpFault::joinWithNext(3));
        QCOMPARE(RTCDownload(link.RTCMemfile), Success);
        QCOMPARE(link.file(Dump::RTC), QByteArray("-\r\n") + RtcRecords[0] + "\r\n" +
                                           RtcRecords[1] + "\r\n" + RtcRecords[2] +
                                           "\r\nComplete\r\n");
        QVERIFY(link.ui.boxes.isEmpty());
        link.checkEndState();
        // "-" written and acknowledged, then the request again; "T3C" neither.
        QCOMPARE(link.lines(),
                 (QList<QByteArray>{"1SendRTCEram", "r", "1SendRTCEram", "r", "r", "4321#"}));
        QCOMPARE(link.progress.caption, QStringLiteral("Downloading From RTC"));
        QCOMPARE(link.progress.max, 50);
        QCOMPARE(link.progress.value, 3);
        QVERIFY(link.clock.sleeps.contains(250));
    }

    void rtcTimeoutRepeatsTheRequest() {
        DumpLink link;
        link.sim.setRecords(Dump::RTC, RtcRecords.mid(0, 1));
        link.sim.addFault(Fault::reply("Timeout").on("^1SendRTCEram$").times(1));
        QCOMPARE(RTCDownload(link.RTCMemfile), Success);
        QCOMPARE(link.file(Dump::RTC),
                 QByteArray("Timeout\r\n") + RtcRecords[0] + "\r\nComplete\r\n");
    }

    void autopatchRecords() {
        DumpLink link;
        link.sim.setRecords(Dump::AP, ApRecords);
        link.sim.addDumpFault(Dump::AP, DumpFault::insertBefore(1, "+SendAPEram", 100));
        link.sim.addDumpFault(Dump::AP, DumpFault::insertBefore(3, "-", 100));
        QCOMPARE(APDownload(link.APMemfile), Success);
        QByteArray expected;
        for (const QByteArray& r : ApRecords) expected += r + "\r\n";
        QCOMPARE(link.file(Dump::AP), expected + "Complete\r\n"); // "RIComplete" as "Complete"
        QCOMPARE(link.acknowledgements(), ApRecords.size());
        QCOMPARE(link.lines().first(), QByteArray("1SendAPEram"));
        QCOMPARE(link.lines().last(), QByteArray("4321#"));
        QCOMPARE(link.progress.caption, QStringLiteral("Downloading From Autopatch"));
        QCOMPARE(link.progress.max, 10);
        QCOMPARE(link.progress.value, 4);
        link.checkEndState();
    }

    void version_data() {
        QTest::addColumn<Fault>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("version");
        QTest::newRow("plain") << Fault::reply("702+") << int(Success) << "702";
        QTest::newRow("line end inside") << Fault::reply("70\r\n1+") << int(Success) << "701";
        QTest::newRow("split over two reads")
            << Fault::reply("70\r\n2+").splitAfter(4, 60) << int(Success) << "702";
        QTest::newRow("no answer") << Fault::silence() << int(Failure) << "";
        // The answer to the lock line that ended the dump before, come after the query went.
        QTest::newRow("late answer to the lock line before it")
            << Fault::reply("+702+") << int(Success) << "702";
        QTest::newRow("late answer and line end before it")
            << Fault::reply("+\r\n70\r\n1+").splitAfter(1, 60) << int(Success) << "701";
    }
    void version() {
        QFETCH(Fault, reply);
        QFETCH(int, result);
        QFETCH(QString, version);
        DumpLink link(Ticks::PerPass);
        SteppedTicks& ticking = link.ticking;
        M.FirmwareVersion = QStringLiteral("999");
        link.sim.addFault(reply.on("^1GetVersion$"));
        QCOMPARE(VersionDownload(), result);
        QCOMPARE(M.FirmwareVersion, version);
        QVERIFY(link.ui.boxes.isEmpty()); // not even on its time-out
        QCOMPARE(link.lines().last(), QByteArray("4321#"));
        QCOMPARE(link.lines().first(), QByteArray("1GetVersion"));
        if (result == Failure) {
            QCOMPARE(ticking.ticks, 4);
            QCOMPARE(link.countOf("OK"), 3); // one per pass without an answer
        }
        QVERIFY(!link.port.isOpen());
        QVERIFY(!link.timers.serialTimerEnabled());
        QVERIFY(!M.PortError);
    }

    // The version query runs the dumps' loop without their window and second clock: the
    // window is neither shown nor hidden, a cancel left over from a dump does not stop it and a
    // whole-transfer count left over does not time it out.
    void versionQueryHasNoWindowCancelOrSecondClock() {
        DumpLink link(Ticks::PerPass);
        SteppedTicks& ticking = link.ticking;
        M.CancelDownload = true;
        const auto leftOver = qScopeGuard([] { M.CancelDownload = false; });
        M.SerialTimer2Ticks = 1000;
        link.sim.addFault(Fault::reply("70\r\n2+").splitAfter(4, 60).on("^1GetVersion$"));
        QCOMPARE(VersionDownload(), Success);
        QCOMPARE(M.FirmwareVersion, QStringLiteral("702"));
        QVERIFY(link.countOf("OK") >= 1); // a pass went by before the "+"
        QVERIFY(link.ui.boxes.isEmpty());
        QCOMPARE(link.progress.shows + link.progress.hides, 0);
        QCOMPARE(ticking.ticks2, 0);
        QVERIFY(!link.timers.serialTimer2Enabled());
    }

    void lineDroppedDuringTheDump() {
        DumpLink link;
        link.sim.setMainImage(numberedLines(50));
        link.sim.addDumpFault(Dump::Main, DumpFault::disconnectAfter(10));
        QCOMPARE(KD900Download(link.Memfile), Failure);
        QCOMPARE(link.ui.titles(), QStringList{QStringLiteral("***** KVX SYSTEM ERROR *****")});
        QVERIFY(link.ui.texts().first().contains(
            QStringLiteral("Location = KVXMain: KD900Download\r\n\r\nError downloading settings "
                           "from controller:\r\n")));
        QCOMPARE(link.file(Dump::Main), joinedWithCrLf(numberedLines(10)));
        link.checkEndState();
    }

    void bytesPassUnchanged() {
        DumpLink link;
        const QByteArray record("T207\x00\xE9\x7F\xFF\r\n", 10);
        link.sim.setRecords(Dump::RTC, {record});
        QCOMPARE(RTCDownload(link.RTCMemfile), Success);
        QCOMPARE(link.file(Dump::RTC), record + "\r\nComplete\r\n");
    }
};

QTEST_GUILESS_MAIN(TestDump)
#include "test_dump.moc"
