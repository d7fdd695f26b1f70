// The simulator seen from the program's end of the line, through plain file descriptors.

#include "link/adapters/serial_port_qt.h"
#include "link/command_set.h"
#include "model/settings_model.h"
#include "storage/ini.h"
#include "tests/support/test_home.h"
#include "tools/kd900sim/controller_commands.h"
#include "tools/kd900sim/device_link.h"
#include "tools/kd900sim/memory_image.h"
#include "tools/kd900sim/simulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

using kd900sim::Fault;
using kd900sim::Simulator;

Q_DECLARE_METATYPE(Fault)

namespace {

// The longest a test waits for what must come: long enough for the busiest machine, and never
// waited out when it comes. That nothing comes is told by the simulator's own count of what it
// has sent (nothingMore), not by waiting.
constexpr int Patience = 60 * 1000;

// The program's end: the slave device opened as a serial program would open it.
class End {
public:
    explicit End(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~End() {
        if (fd_ >= 0) ::close(fd_);
    }
    End(const End&) = delete;
    End& operator=(const End&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    void send(const QByteArray& b) {
        QCOMPARE(::write(fd_, b.constData(), b.size()), b.size());
        sent += b.size();
    }
    // Whatever arrives within ms (returns at the first bytes); "" when nothing.
    QByteArray read(int ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return {};
        char buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        hungUp = n == 0 || (n < 0 && errno == EIO);
        return n > 0 ? QByteArray(buf, n) : QByteArray();
    }
    // Reads until `want` bytes have come or ms have passed.
    QByteArray readAtLeast(int want, int ms) {
        QByteArray all;
        QElapsedTimer t;
        t.start();
        while (all.size() < want && t.elapsed() < ms) all += read(ms - int(t.elapsed()));
        return all;
    }
    bool hungUp = false; // the far end has gone
    qint64 sent = 0;     // bytes sent

private:
    int fd_;
};

// True once the simulator has answered everything `end` has sent it, having sent `total` bytes
// in all since it started: nothing more than those is on its way.
bool nothingMore(const Simulator& sim, const End& end, qint64 total) {
    return sim.waitUntilIdle(end.sent, Patience) && sim.bytesSent() == total;
}

// A pseudo-terminal held by this test, as another program would hold one.
struct Pty {
    Pty() {
        int slave = -1;
        char device[128] = {};
        if (::openpty(&master, &slave, device, nullptr, nullptr) == 0) {
            ::close(slave);
            name = QString::fromLocal8Bit(device);
        }
    }
    ~Pty() {
        if (master >= 0) ::close(master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    bool isOpen() const { return master >= 0; }
    int master = -1;
    QString name;
};

// A simulator answers the version query through `path`, as the program reaches it.
void AnswersThrough(const QString& path) {
    End end(path);
    QVERIFY(end.isOpen());
    end.send("1GetVersion\r");
    QCOMPARE(end.readAtLeast(4, Patience), QByteArray("702+"));
}

// A simulator started with --link `path` that has offered its device: the link leads to it,
// whichever number its device has, and goes when it stops.
void ServesThroughItsLink(QProcess& program, const QString& path) {
    QCOMPARE(QString::fromLocal8Bit(program.readLine()).trimmed(), path);
    AnswersThrough(path);
    program.terminate();
    QVERIFY(program.waitForFinished(Patience));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFileInfo(path).isSymLink());
}

} // namespace

class TestKd900Sim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void acknowledgesLinesAndAnswersTheVersionQuery() {
        Simulator sim;
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        End end(sim.devicePath());
        QVERIFY(end.isOpen());
        end.send("\r1*1001123\r");
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        sim.setVersionReply("701+");
        end.send("1GetVersion\r");
        QCOMPARE(end.readAtLeast(4, Patience), QByteArray("701+"));
        // Dump acknowledgements are not commands: no answer.
        end.send("OK\rr\ro\r");
        QVERIFY(nothingMore(sim, end, 5));

        QCOMPARE(sim.lines(), (QList<QByteArray>{"1*1001123", "1GetVersion", "OK", "r", "o"}));
        QCOMPARE(sim.received(), QByteArray("\r1*1001123\r1GetVersion\rOK\rr\ro\r"));
        const auto t = sim.transcript();
        for (int i = 1; i < t.size(); ++i) QVERIFY(t[i].ms >= t[i - 1].ms);
    }

    void bothEndsRawSoLineEndsPassUnchanged() {
        Simulator sim;
        End end(sim.devicePath());
        sim.addFault(Fault::normal().withCrLfBefore().withCrLfAfter());
        end.send("1*2104\r\n"); // an LF after the CR is ignored
        QCOMPARE(end.readAtLeast(5, Patience), QByteArray("\r\n+\r\n"));
        QCOMPARE(sim.lines(), QList<QByteArray>{"1*2104"});
    }

    void faultsChooseTheirLines() {
        Simulator sim;
        End end(sim.devicePath());
        sim.addFault(Fault::nack().onLine(2));
        sim.addFault(Fault::silence().on("^1\\*9000").times(1));
        sim.addFault(Fault::reply("Timeout").on("SendRTC"));
        end.send("1*1001\r");
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        end.send("1*1002\r");
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("-"));
        end.send("1*90001234\r");
        QVERIFY(nothingMore(sim, end, 2)); // silence, once
        end.send("1*90001234\r");
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        end.send("1SendRTCEram\r");
        QCOMPARE(end.readAtLeast(7, Patience), QByteArray("Timeout"));
    }

    // The DVR's start and stop come without a CR; the line after them is a line of its own.
    void dvrCommandsNeedNoLineEnd() {
        Simulator sim;
        End end(sim.devicePath());
        end.send("1*700212\r");
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        end.send("1*700112\rG");
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        end.send("S");
        end.send("1GetVersion\r");
        QCOMPARE(end.readAtLeast(4, Patience), QByteArray("702+")); // "G" and "S" get no answer
        QCOMPARE(sim.lines(), (QList<QByteArray>{"1*700212", "1*700112", "G", "S", "1GetVersion"}));
        // Only at the start of a line: within one they are ordinary characters, and make the
        // line no command.
        end.send("1*GS\r");
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("-"));
        QCOMPARE(sim.lines().last(), QByteArray("1*GS"));
    }

    // The simulator holds each line against the controller's command set: a line that is no
    // command is answered "-" and marked so in the transcript, whatever comes before or after:
    // a garbled line, and a command cut short, which is no command of its own.
    void linesThatAreNoCommand_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("letters") << QByteArray("XYZ");
        QTest::newRow("a word in the wrong case") << QByteArray("1getversion");
        QTest::newRow("a word with more after it") << QByteArray("1SendEram2");
        QTest::newRow("binary bytes") << QByteArray("\x01\x02\xfe\xff\x7f", 5);
        QTest::newRow("5000 keys") << "1*1001" + QByteArray(4994, '5');
        QTest::newRow("no command code") << QByteArray("1*9999123");
        QTest::newRow("context digit 4") << QByteArray("4*1001180");
        QTest::newRow("context digit missing") << QByteArray("*1001180");
        QTest::newRow("context digit doubled") << QByteArray("11*1001180");
        QTest::newRow("a blank in the value") << QByteArray("1*1001 180");
        QTest::newRow("a lower-case key") << QByteArray("1*2104a");
        QTest::newRow("port switch out of range") << QByteArray("112310");
        QTest::newRow("meter 9") << QByteArray("1160091");
        QTest::newRow("an acknowledgement with more") << QByteArray("OKAY");
        QTest::newRow("a code's first keys") << QByteArray("1*10");
        QTest::newRow("a remote base line without its data") << QByteArray("1**");
        QTest::newRow("a code's first key on port 3") << QByteArray("3*2");
        QTest::newRow("a star alone") << QByteArray("1*");
        QTest::newRow("a terminator alone") << QByteArray("#");
        QTest::newRow("a key alone") << QByteArray("A");
        QTest::newRow("a courtesy tone segment short of its separators") << QByteArray("1*3101**");
        QTest::newRow("port 1's switch given on port 2") << QByteArray("21110");
        QTest::newRow("a DVR track past the last") << QByteArray("1*700220");
        QTest::newRow("another lock code") << QByteArray("D#");
        QTest::newRow("the lock code without its terminator") << QByteArray("4321");
    }
    void linesThatAreNoCommand() {
        QFETCH(QByteArray, line);
        Simulator sim;
        sim.setAccessCodes("4321", "#");
        End end(sim.devicePath());
        end.send(line + '\r');
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("-"));
        end.send("1*1001180\r");
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        const auto t = sim.transcript();
        QCOMPARE(t.size(), 2);
        QCOMPARE(t[0].line, line);
        QVERIFY(!t[0].command);
        QVERIFY(t[1].command);
        // A fault still decides the answer to the lines it chooses.
        sim.addFault(Fault::reply("+").onLine(3));
        end.send(line + '\r');
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
    }

    // Every line of a complete upload (the fixture written from the controller's command
    // tables), the lines sent outside it (reset, clock, erasing, DVR, the access-code dialog's,
    // Manual Data Send's with and without keys), the lock line of the controller's own codes,
    // the program's requests and acknowledgements are commands: each is answered as the
    // controller answers it.
    void everyLineOfACompleteUploadIsACommand() {
        QFile fixture(kvx::test::fixture(QStringLiteral("commands/upload_complete.txt")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QList<QByteArray> lines;
        for (const QByteArray& l : fixture.readAll().split('\n'))
            if (!l.trimmed().isEmpty()) lines << l.trimmed();
        QVERIFY(lines.size() > 1000);
        lines << "8*95420"
              << "1*5101121726"
              << "1*5100093000"
              << "1*400499"
              << "1*400699"
              << "1*700212"
              << "1*700112"
              << "1*70021"
              << "1*700119"
              << "1*9020*"
              << "3*90007"
              << "1*9010ABCD"
              << "4321#"
              << "999512"
              << "999";
        Simulator sim;
        sim.setAccessCodes("4321", "#");
        End end(sim.devicePath());
        for (const QByteArray& l : lines) {
            end.send(l + '\r');
            QVERIFY2(end.readAtLeast(1, Patience) == "+", l.constData());
        }
        // Requests answered by their words, acknowledgements and the DVR's keys by nothing.
        end.send("1GetVersion\rOK\rr\ro\r");
        QCOMPARE(end.readAtLeast(4, Patience), QByteArray("702+"));
        end.send("GS");
        QVERIFY(nothingMore(sim, end, lines.size() + 4));
        QCOMPARE(sim.transcript().size(), lines.size() + 6);
        for (const kd900sim::TranscriptEntry& e : sim.transcript())
            QVERIFY2(e.command, e.line.constData());
    }

    // Whatever line a row of the program's command catalogue renders, for any of its elements,
    // as the program sends it (an erased macro included), the simulator takes for a command:
    // the two read one catalogue.
    void everyLineTheCatalogueRendersIsACommand() {
        kvx::test::TestHome home;
        auto config = std::make_unique<kvx::SettingsModel>();
        QVERIFY(kd900sim::LoadConfiguration(
            kvx::test::fixture(QStringLiteral("commands/upload.dat")), *config));
        const auto saved = std::make_unique<kvx::SettingsModel>(kvx::M);
        kvx::M = *config;
        kvx::M.DVRWrite = true;
        kvx::M.Macro[3] = kvx::M.ShortMacro[4] = QStringLiteral("NONE STORED");
        QStringList refused;
        int lines = 0;
        for (const kvx::CommandRow& row : kvx::CommandCatalogue())
            for (int n = 1; n <= kvx::CommandElementCount(row); ++n)
                for (const kvx::Command& c : kvx::RenderCommand(row, n)) {
                    ++lines;
                    if (!kd900sim::IsControllerCommand(c.line().toLatin1()))
                        refused << QLatin1String(row.label) + u' ' + c.line();
                }
        kvx::M = *saved;
        QCOMPARE(refused, QStringList());
        QVERIFY(lines > 1000);
    }

    void fromALineOn() {
        Simulator sim;
        End end(sim.devicePath());
        sim.addFault(Fault::silence().fromLine(3));
        for (const char* line : {"1*1001\r", "1*1002\r"}) {
            end.send(line);
            QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        }
        end.send("1*1003\r1*1004\r1GetVersion\r");
        QVERIFY(nothingMore(sim, end, 2));
        QCOMPARE(sim.lines().size(), 5);
    }

    void faultsFromText_data() {
        QTest::addColumn<QString>("faultText");
        QTest::addColumn<Fault>("expected");
        QTest::newRow("refusal") << "nack@12" << Fault::nack().onLine(12);
        QTest::newRow("silence from a line on") << "silence@40-" << Fault::silence().fromLine(40);
        QTest::newRow("dropped once") << "silence@*x1" << Fault::silence().times(1);
        QTest::newRow("garbage") << "garbage@7" << Fault::reply("?").onLine(7);
        QTest::newRow("garbage text") << "garbage:#\\r\\n\\x40\\\\@/^1\\*90/x2"
                                      << Fault::reply("#\r\n@\\").on("^1\\*90").times(2);
        QTest::newRow("split") << "split@*" << Fault::normal().splitAfter(1, 50);
        QTest::newRow("split at") << "split:3:0@/x/" << Fault::normal().splitAfter(3, 0).on("x");
        QTest::newRow("late") << "delay:3000@5" << Fault::normal().delayed(3000).onLine(5);
        QTest::newRow("line ends")
            << "crlf@2-x4" << Fault::normal().withCrLfBefore().withCrLfAfter().fromLine(2).times(4);
        QTest::newRow("pulled cable") << "disconnect@100" << Fault::disconnect().onLine(100);
    }
    void faultsFromText() {
        QFETCH(QString, faultText);
        QFETCH(Fault, expected);
        QString error;
        const std::optional<Fault> f = kd900sim::ParseFault(faultText, &error);
        QVERIFY2(f, qPrintable(error));
        QCOMPARE(int(f->kind), int(expected.kind));
        QCOMPARE(f->text, expected.text);
        QCOMPARE(f->line, expected.line);
        QCOMPARE(f->onward, expected.onward);
        QCOMPARE(f->pattern, expected.pattern);
        QCOMPARE(f->remaining, expected.remaining);
        QCOMPARE(f->delayMs, expected.delayMs);
        QCOMPARE(f->crlfBefore, expected.crlfBefore);
        QCOMPARE(f->crlfAfter, expected.crlfAfter);
        QCOMPARE(f->splitAt, expected.splitAt);
        QCOMPARE(f->splitGapMs, expected.splitGapMs);
    }

    void textsThatAreNoFault_data() {
        QTest::addColumn<QString>("faultText");
        for (const char* faultText :
             {"nack", "nack@", "nack@0", "nack@-3", "nack@x", "nack@3x0", "nack@/(/", "nack@//",
              "nack:1@3", "refuse@3", "garbage:@3", "garbage:\\q@3", "garbage:\\x4@3", "delay@3",
              "delay:-5@3", "split:0@3", "split:1:2:3@3", "silence@3--"})
            QTest::newRow(faultText) << QString::fromLatin1(faultText);
    }
    void textsThatAreNoFault() {
        QFETCH(QString, faultText);
        QString error;
        QVERIFY(!kd900sim::ParseFault(faultText, &error));
        QVERIFY2(error.contains(faultText), qPrintable(error));
    }

    // Waits run on the real clock, no sooner than their time...
    void delayedAndSplitAnswers() {
        Simulator sim;
        End end(sim.devicePath());
        sim.addFault(Fault::reply("702+").splitAfter(2, 150).onLine(1));
        sim.addFault(Fault::normal().delayed(120).onLine(2));
        QElapsedTimer t;
        t.start();
        end.send("1GetVersion\r");
        QCOMPARE(end.readAtLeast(4, Patience), QByteArray("702+"));
        QVERIFY(t.elapsed() >= 150);
        t.restart();
        end.send("1*1001\r");
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        QVERIFY(t.elapsed() >= 120);
    }

    // ... or on a clock the test holds: what waits goes once the clock has been moved to its
    // time, not a millisecond before, and the transcript keeps that clock's times.
    void delayedAndSplitAnswersOnAHeldClock() {
        Simulator sim;
        sim.holdTime();
        End end(sim.devicePath());
        sim.addFault(Fault::reply("702+").splitAfter(2, 150).onLine(1));
        sim.addFault(Fault::normal().delayed(120).onLine(2));
        end.send("1GetVersion\r");
        QVERIFY(nothingMore(sim, end, 2));
        QCOMPARE(end.readAtLeast(2, Patience), QByteArray("70"));
        sim.advanceTime(149);
        QVERIFY(nothingMore(sim, end, 2));
        sim.advanceTime(1);
        QCOMPARE(end.readAtLeast(2, Patience), QByteArray("2+"));
        end.send("1*1001\r");
        QVERIFY(nothingMore(sim, end, 4));
        sim.advanceTime(119);
        QVERIFY(nothingMore(sim, end, 4));
        sim.advanceTime(1);
        QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        const auto t = sim.transcript();
        QCOMPARE(t[1].ms - t[0].ms, 150);
    }

    void disconnectDropsTheLine() {
        Simulator sim;
        const QString path = sim.devicePath();
        End end(path);
        sim.addFault(Fault::disconnect().onLine(1));
        end.send("1*1001\r");
        QVERIFY(sim.waitUntilIdle(end.sent, Patience));
        QVERIFY(!sim.isRunning());
        QVERIFY(end.read(Patience).isEmpty()); // at once: the line is down
        QVERIFY(end.hungUp);                   // what a serial program sees when the cable goes
        QVERIFY(!QFile::exists(path));
    }

    void programPrintsTheDeviceToUse() {
        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM),
                      {QStringLiteral("--version-reply"), QStringLiteral("703+")});
        QVERIFY(program.waitForStarted(Patience));
        QVERIFY(program.waitForReadyRead(Patience));
        const QString path = QString::fromLocal8Bit(program.readLine()).trimmed();
        QVERIFY2(path.startsWith(QStringLiteral("/dev/")), qPrintable(path));
        {
            End end(path);
            QVERIFY(end.isOpen());
            end.send("\r1GetVersion\r");
            QCOMPARE(end.readAtLeast(4, Patience), QByteArray("703+"));
        }
        // Received lines are echoed with their time.
        QTRY_VERIFY_WITH_TIMEOUT(program.bytesAvailable() > 0 || program.waitForReadyRead(100),
                                 Patience);
        QVERIFY(program.readAll().contains("1GetVersion"));
        program.terminate();
        QVERIFY(program.waitForFinished(Patience));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void programTakesFaultsFromItsCommandLine() {
        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM),
                      {QStringLiteral("--quiet"), QStringLiteral("--fault"),
                       QStringLiteral("nack@2"), QStringLiteral("--fault"),
                       QStringLiteral("garbage:?!@/^1GetVersion$/x1")});
        QVERIFY(program.waitForStarted(Patience));
        QVERIFY(program.waitForReadyRead(Patience));
        const QString path = QString::fromLocal8Bit(program.readLine()).trimmed();
        {
            End end(path);
            end.send("1GetVersion\r");
            QCOMPARE(end.readAtLeast(2, Patience), QByteArray("?!"));
            end.send("1*1001\r");
            QCOMPARE(end.readAtLeast(1, Patience), QByteArray("-"));
            end.send("1GetVersion\r");
            QCOMPARE(end.readAtLeast(4, Patience), QByteArray("702+"));
        }
        program.terminate();
        QVERIFY(program.waitForFinished(Patience));
        QCOMPARE(program.exitCode(), 0);
    }

    void programRefusesAFaultItCannotRead() {
        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM),
                      {QStringLiteral("--fault"), QStringLiteral("nack@twelve")});
        QVERIFY(program.waitForFinished(Patience));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardError().contains("nack@twelve"));
        QVERIFY(program.readAllStandardOutput().isEmpty()); // no device offered
    }

    void helpListsTheFaults() {
        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(Patience));
        const QByteArray help = program.readAllStandardOutput();
        for (const char* word :
             {"--fault", "nack", "silence", "garbage", "split", "delay", "crlf", "disconnect"})
            QVERIFY2(help.contains(word), word);
    }

    // --link gives the device a fixed path: the program's serial port opens the link and talks
    // to the simulator behind it, and the link goes when the simulator stops.
    void linkGivesTheDeviceAFixedPath() {
        kvx::test::TestHome home;
        const QString link = home.file(QStringLiteral("kd900"));
        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM),
                      {QStringLiteral("--quiet"), QStringLiteral("--link"), link});
        QVERIFY(program.waitForStarted(Patience));
        QVERIFY(program.waitForReadyRead(Patience));
        QCOMPARE(QString::fromLocal8Bit(program.readLine()).trimmed(), link);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo(link).symLinkTarget().startsWith(QStringLiteral("/dev/pts/")));
        {
            kvx::QtSerialPort port;
            QString error;
            QVERIFY2(port.open(link, &error), qPrintable(error));
            QVERIFY(port.write("1GetVersion\r"));
            QByteArray reply;
            QElapsedTimer t;
            t.start();
            while (reply.size() < 4 && t.elapsed() < Patience)
                if (port.waitForReadyRead(100)) reply += port.readAll();
            QCOMPARE(reply, QByteArray("702+"));
            port.close();
        }
        program.terminate();
        QVERIFY(program.waitForFinished(Patience));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(link));
    }

    // A path that exists is never replaced, but for the link a killed simulator left behind:
    // one to a pseudo-terminal no process holds, or to the simulator's own new device.
    void linkOverAnExistingPath_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("taken");
        QTest::newRow("file") << "file" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("link to a file") << "link to a file" << false;
        QTest::newRow("dangling link") << "dangling link" << false;
        QTest::newRow("link to another program's live device") << "live device" << false;
        QTest::newRow("link to a device no process holds") << "freed device" << true;
    }
    void linkOverAnExistingPath() {
        QFETCH(QString, what);
        QFETCH(bool, taken);
        kvx::test::TestHome home;
        const QString path = home.file(QStringLiteral("kd900"));
        const QString other = home.file(QStringLiteral("other"));
        QVERIFY(kvx::test::writeBytes(other, "mine"));
        std::optional<Pty> held;
        if (what == QLatin1String("file")) {
            QVERIFY(kvx::test::writeBytes(path, "mine"));
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (what == QLatin1String("link to a file")) {
            QVERIFY(QFile::link(other, path));
        } else if (what == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(home.file(QStringLiteral("gone")), path));
        } else if (what == QLatin1String("live device")) {
            held.emplace();
            QVERIFY(held->isOpen());
            QVERIFY(QFile::link(held->name, path));
        } else if (what == QLatin1String("freed device")) {
            // A number no process holds (a freed one could go to another test meanwhile).
            QVERIFY(QFile::link(QStringLiteral("/dev/pts/999999"), path));
        }
        const QFileInfo before(path);

        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM),
                      {QStringLiteral("--quiet"), QStringLiteral("--link"), path});
        QVERIFY(program.waitForStarted(Patience));
        if (!taken) {
            QVERIFY(program.waitForFinished(Patience));
            QCOMPARE(program.exitCode(), 1);
            QVERIFY(program.readAllStandardOutput().isEmpty()); // no device offered
            const QString error = QString::fromLocal8Bit(program.readAllStandardError());
            const QString reason =
                held ? path + QStringLiteral(" leads to ") + held->name +
                           QStringLiteral(", a pseudo-terminal another program holds")
                     : path + QStringLiteral(" exists and is not a link kd900sim made");
            QVERIFY2(error.contains(reason), qPrintable(error));
            const QFileInfo after(path);
            QCOMPARE(after.isSymLink(), before.isSymLink());
            QCOMPARE(after.symLinkTarget(), before.symLinkTarget());
            QCOMPARE(after.isDir(), before.isDir());
            QCOMPARE(kvx::test::readBytes(other), QByteArray("mine"));
            if (what == QLatin1String("file"))
                QCOMPARE(kvx::test::readBytes(path), QByteArray("mine"));
            return;
        }
        QVERIFY(program.waitForReadyRead(Patience));
        ServesThroughItsLink(program, path);
    }

    // A simulator killed with SIGKILL leaves its link; a simulator started on the same path
    // takes the link back, whether its new device has the number the killed one had (which
    // happens often) or another. The new one makes its device the moment the old one has gone:
    // should the old number go to a third program first (the tests of a parallel run make
    // pseudo-terminals all the time, and a freed number is the first given out), the link names
    // a live device of that program and is refused, and the test tries again.
    void linkOfAKilledSimulatorIsTakenBack() {
        kvx::test::TestHome home;
        const QString path = home.file(QStringLiteral("kd900"));
        for (int attempt = 1;; ++attempt) {
            QProcess killed;
            killed.start(QStringLiteral(KD900SIM_PROGRAM),
                         {QStringLiteral("--quiet"), QStringLiteral("--link"), path});
            QVERIFY(killed.waitForReadyRead(Patience));
            const QString oldDevice = QFileInfo(path).symLinkTarget();
            QVERIFY(oldDevice.startsWith(QStringLiteral("/dev/pts/")));
            ::kill(pid_t(killed.processId()), SIGKILL);
            QVERIFY(killed.waitForFinished(Patience));
            QCOMPARE(QFileInfo(path).symLinkTarget(), oldDevice); // no time to remove it

            Simulator sim;
            QVERIFY(sim.isRunning());
            std::optional<kd900sim::DeviceLink> link(std::in_place, path, sim.devicePath());
            if (!link->isMade()) {
                QVERIFY2(link->errorString().contains(QStringLiteral("another program holds")) &&
                             QFileInfo::exists(oldDevice) && attempt < 20,
                         qPrintable(link->errorString()));
                QVERIFY(QFile::remove(path));
                continue;
            }
            QCOMPARE(QFileInfo(path).symLinkTarget(), sim.devicePath());
            AnswersThrough(path);
            link.reset();
            QVERIFY(!QFileInfo(path).isSymLink());
            return;
        }
    }

    // The number a killed simulator had often goes to the next one: its link then already
    // names the new simulator's own device, and is taken over.
    void linkThatNamesTheOwnDeviceIsTakenOver() {
        kvx::test::TestHome home;
        const QString path = home.file(QStringLiteral("kd900"));
        Simulator sim;
        QVERIFY(sim.isRunning());
        QVERIFY(QFile::link(sim.devicePath(), path));
        {
            kd900sim::DeviceLink link(path, sim.devicePath());
            QVERIFY2(link.isMade(), qPrintable(link.errorString()));
            QCOMPARE(QFileInfo(path).symLinkTarget(), sim.devicePath());
        }
        QVERIFY(!QFileInfo(path).isSymLink()); // and it is removed as one made by this run
    }

    // --config serves a database as the program loads it (an empty number as the loader's
    // default); --as-written serves it as the file holds it (an empty number as 0). Either way
    // the lock line it takes is the one of the lock code and terminator its memory holds.
    void programServesTheMemoryOfADatabase_data() {
        QTest::addColumn<bool>("asWritten");
        QTest::newRow("as the program loads it") << false;
        QTest::newRow("as written") << true;
    }
    void programServesTheMemoryOfADatabase() {
        QFETCH(bool, asWritten);
        kvx::test::TestHome home;
        const QString dat = home.file(QStringLiteral("c.dat"));
        QVERIFY(kvx::test::writeBytes(dat, "[Version]\r\nFirmwareVersion=701\r\nHasRTC=1\r\n"
                                           "[Timers]\r\nHangTime1(1)=\r\n"
                                           "[PreAccess]\r\nPreAccessPrefix=12\r\n"
                                           "[Unlock]\r\nLock=9A\r\nTerminator=*\r\n"));
        kvx::SettingsModel loaded;
        QVERIFY(kd900sim::LoadConfiguration(dat, loaded));
        kvx::SettingsModel written;
        QVERIFY(kd900sim::ReadConfiguration(dat, written));
        const QList<QByteArray> asLoaded = kd900sim::EncodeMainImage(loaded);
        const QList<QByteArray> asStored = kd900sim::EncodeMainImage(written);
        const QList<QByteArray>& image = asWritten ? asStored : asLoaded;
        // Up to the first line where the two differ, what the simulator sends tells them apart.
        qsizetype last = 0;
        while (last < image.size() && asLoaded[last] == asStored[last]) ++last;
        QVERIFY(last < image.size());

        QStringList arguments{QStringLiteral("--quiet"), QStringLiteral("--config"), dat};
        if (asWritten) arguments << QStringLiteral("--as-written");
        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM), arguments);
        QVERIFY(program.waitForStarted(Patience));
        QVERIFY(program.waitForReadyRead(Patience));
        const QString path = QString::fromLocal8Bit(program.readLine()).trimmed();
        {
            End end(path);
            QVERIFY(end.isOpen());
            end.send("1GetVersion\r");
            QCOMPARE(end.readAtLeast(4, Patience), QByteArray("701+"));
            end.send("1SendEram\r");
            for (qsizetype i = 0; i <= last; ++i) {
                if (i > 0) end.send("OK\r");
                QCOMPARE(end.readAtLeast(int(image[i].size()) + 2, Patience), image[i] + "\r\n");
            }
            end.send("9A*\r");
            QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
            end.send("D#\r");
            QCOMPARE(end.readAtLeast(1, Patience), QByteArray("-"));
        }
        program.terminate();
        QVERIFY(program.waitForFinished(Patience));
        QCOMPARE(program.exitCode(), 0);
        // What the load found is said; as written, nothing is loaded.
        QCOMPARE(program.readAllStandardError().contains("has errors or warnings"), !asWritten);
    }

    // The program says on stderr which line it refused, unless it is quiet.
    void programSaysWhatItRefused_data() {
        QTest::addColumn<bool>("quiet");
        QTest::newRow("printing") << false;
        QTest::newRow("quiet") << true;
    }
    void programSaysWhatItRefused() {
        QFETCH(bool, quiet);
        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM),
                      quiet ? QStringList{QStringLiteral("--quiet")} : QStringList());
        QVERIFY(program.waitForStarted(Patience));
        QVERIFY(program.waitForReadyRead(Patience));
        const QString path = QString::fromLocal8Bit(program.readLine()).trimmed();
        {
            End end(path);
            end.send(QByteArray("X\x01YZ\r", 5));
            QCOMPARE(end.readAtLeast(1, Patience), QByteArray("-"));
            end.send("1*1001180\r");
            QCOMPARE(end.readAtLeast(1, Patience), QByteArray("+"));
        }
        program.terminate();
        QVERIFY(program.waitForFinished(Patience));
        const QByteArray said = program.readAllStandardError();
        const QByteArray refusal = "kd900sim: \"X\\x01YZ\" is no command of the controller; "
                                   "answered \"-\"\n";
        QCOMPARE(said.contains(refusal), !quiet);
        QVERIFY(!said.contains("1*1001180"));
        QCOMPARE(program.readAllStandardOutput().contains("X\\x01YZ"), !quiet);
    }

    // Options are checked before anything starts: what is wrong is said, naming the simulator,
    // and no device is offered.
    void programRefusesOptionsItCannotTake_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("negative delay")
            << QStringList{QStringLiteral("--reply-delay"), QStringLiteral("-5")}
            << QByteArray(
                   "kd900sim: --reply-delay takes a whole number of milliseconds, 0 or more, "
                   "not \"-5\"\n");
        QTest::newRow("delay not a number")
            << QStringList{QStringLiteral("--reply-delay"), QStringLiteral("abc")}
            << QByteArray(
                   "kd900sim: --reply-delay takes a whole number of milliseconds, 0 or more, "
                   "not \"abc\"\n");
        QTest::newRow("delay with a unit")
            << QStringList{QStringLiteral("--reply-delay=20ms")} << QByteArray("not \"20ms\"");
        QTest::newRow("stray argument")
            << QStringList{QStringLiteral("--quiet"), QStringLiteral("some.dat")}
            << QByteArray("kd900sim: unexpected argument \"some.dat\": every setting is an "
                          "option\n");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--delay"), QStringLiteral("5")}
            << QByteArray("kd900sim: Unknown option 'delay'.\n");
        QTest::newRow("option without its value")
            << QStringList{QStringLiteral("--link")}
            << QByteArray("kd900sim: Missing value after '--link'.\n");
    }
    void programRefusesOptionsItCannotTake() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, said);
        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(Patience));
        QCOMPARE(program.exitCode(), 2);
        const QByteArray error = program.readAllStandardError();
        QVERIFY2(error.startsWith("kd900sim: ") && error.contains(said), error.constData());
        QVERIFY2(error.contains("kd900sim --help"), error.constData());
        QVERIFY(!error.contains("kvx"));
        QVERIFY(program.readAllStandardOutput().isEmpty()); // no device offered
    }

    void asWrittenNeedsADatabase() {
        QProcess program;
        program.start(QStringLiteral(KD900SIM_PROGRAM), {QStringLiteral("--as-written")});
        QVERIFY(program.waitForFinished(Patience));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardError().contains("--as-written needs --config"));
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKd900Sim)
#include "test_kd900sim.moc"
