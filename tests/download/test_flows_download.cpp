// The download from a simulated controller, from the confirmation to the loaded database,
// and each way a dump or a decode can fail on the way.

#include "download/dump.h"
#include "download/eram_layout.h"
#include "download/flows.h"
#include "model/seams/programfolder.h"
#include "storage/ini.h"
#include "tests/download/decode_faults.h"
#include "tests/download/image_encoder.h"
#include "tests/download/line_numbering.h"
#include "tests/download/test_flows_support.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/support/planted_link.h"
#include "tools/kd900sim/memory_image.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

using namespace kvx;
using namespace kvx::test;
using kd900sim::Dump;
using kd900sim::Fault;

Q_DECLARE_METATYPE(Dump)

namespace {

const QString ConfirmTitle = QStringLiteral("Confirm Download");

// A controller on COM1 holding `config` (every board), and the main window's stand-ins. The
// serial timers tick in step with the simulator: five silent ticks end a dump, and a whole image
// fits in the whole-transfer limit.
struct DownloadRig : SimulatedLink {
    FlowAnswers answers{ui};
    FakeShell shell;
    CountingProgramEnd ends;
    std::optional<SteppedTicks> ticking{std::in_place, *this, SteppedTicks::ForWholeImages};

    DownloadRig() {
        InitProgramOnce();
        M.ProgramVersion = ProgramVersionText();
        M.SupportedFirmwarePrefix = SupportedFirmwarePrefixText();
        ClearAllData();
        answers.on(ConfirmTitle, Answer::Yes);
    }
    void serve(const SettingsModel& config) {
        kd900sim::ServeMainImage(sim, config);
        sim.setRecords(Dump::RTC, kd900sim::EncodeRtcRecords(config));
        sim.setRecords(Dump::AP, kd900sim::EncodeApRecords(config));
    }
    // The known configuration (below) served by the controller, the program's own cleared and
    // no box recorded yet.
    SettingsModel serveKnownConfiguration();
    QString database() const {
        return home.file(QStringLiteral("Dwnld_") + Stamp + QStringLiteral(".dat"));
    }
    QString memFileKey() const {
        return ReadSetting(QStringLiteral("Main"), QStringLiteral("MemFile"),
                           home.file(QStringLiteral("kvx.ini")), IniKind::ProgramSettings);
    }
};

// A configuration that uses every field of the image and every board, as a database loads it.
SettingsModel KnownConfiguration(const QString& scratchFile) {
    SettingsModel config;
    FillKnownConfiguration(config);
    AsTheImageHoldsThem(config);
    config.FreqString[15] = QStringLiteral("4465002");
    config.CTCSS[15] = QStringLiteral("07");
    config.CTCSSMode[15] = QStringLiteral("2");
    config.RadioMode[15] = QStringLiteral("5");
    config.MessageMacro[45] = QStringLiteral("TWO FIVE");
    config.DTMFMemory[25] = QStringLiteral("1 2 3 #");
    config.AutoDial[3] = QStringLiteral("5551234");
    config.TollRestrict[2] = QStringLiteral("976");
    config.AnswerCode = QStringLiteral("123");
    config.RingNumber = QStringLiteral("4");

    return LoadedForm(config, scratchFile);
}

SettingsModel DownloadRig::serveKnownConfiguration() {
    const SettingsModel config = KnownConfiguration(home.file(QStringLiteral("x.dat")));
    ClearAllData();
    ui.boxes.clear();
    serve(config);
    return config;
}

// A database with a valid value for every key, every seventh value of it emptied and some
// made invalid: values the loader gives defaults of its own, and logs.
QByteArray DamagedDatabase() {
    const QHash<QByteArray, QByteArray> invalid{
        {"HangTime1(2)", "999"}, {"TimeOut(3)", "-5"},         {"DOW(3)", "9"},
        {"CWSpeed(2)", "fast"},  {"CWTone2(1)", ""},           {"P1Delay1(4)", ""},
        {"DTMFDelay", "1"},      {"FreqString(2)", "12"},      {"Macro(3)", "NOT A MACRO"},
        {"Lock", "ZZ"},          {"CurrentPortUnlock(2)", ""}, {"DTMFSpeech", "x"}};
    QList<QByteArray> lines =
        readBytes(fixture(QStringLiteral("storage/sections/good.dat"))).split('\n');
    bool inVersion = false;
    int keys = 0;
    for (QByteArray& line : lines) {
        const QByteArray text = line.trimmed();
        if (text.startsWith('[')) inVersion = text == "[Version]";
        const qsizetype equals = text.indexOf('=');
        if (inVersion || equals < 0) continue;
        const QByteArray key = text.left(equals);
        if (invalid.contains(key))
            line = key + '=' + invalid.value(key) + '\r';
        else if (++keys % 7 == 0)
            line = key + "=\r";
    }
    return lines.join('\n');
}

QStringList Requests(const kd900sim::Simulator& sim) {
    QStringList out;
    for (const QByteArray& l : sim.lines())
        if (l.startsWith("1Send") || l.startsWith("1Get")) out << QString::fromLatin1(l);
    return out;
}

} // namespace

class TestFlowsDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void downloadLoadsTheControllersConfiguration() {
        DownloadRig r;
        const SettingsModel config = r.serveKnownConfiguration();
        QVERIFY(config.DatFileLoaded);
        QCOMPARE(config.FreqString[15], QStringLiteral("4465002"));
        QCOMPARE(config.MessageMacro[45], QStringLiteral("TWO FIVE"));
        QCOMPARE(config.DTMFMemory[25], QStringLiteral("1 2 3 #"));
        QCOMPARE(config.AutoDial[3], QStringLiteral("5551234"));
        r.answers.on(RtcTitle, Answer::Yes);
        r.answers.on(Lx5Title, Answer::Yes);

        mnuKD900Download_Click();

        QCOMPARE(r.ui.titles(), (QStringList{ConfirmTitle, RtcTitle, Lx5Title, InfoTitle}));
        QCOMPARE(r.ui.boxes[1].request.text,
                 QStringLiteral("Download Complete! Do you have the RTC (Real Time Clock) Option "
                                "installed?"));
        QCOMPARE(r.ui.boxes[2].request.text,
                 QStringLiteral("Download Complete! Do you have the LX5 (Autopatch) Option "
                                "installed?"));
        QCOMPARE(r.ui.boxes[3].request.text,
                 QStringLiteral("Your data has been downloaded and saved to file: \r\n") +
                     r.database() +
                     QStringLiteral("\r\n\r\nwhere 20261217_0905 is the date/time of the download "
                                    "in year month day hour minute (yyyymmdd_hhmm) format\r\n\r\n"
                                    "The data will now be loaded into KVX"));
        QCOMPARE(r.shell.calls, (QStringList{QStringLiteral("guard"), QStringLiteral("unload"),
                                             QStringLiteral("after load")}));
        QCOMPARE(Requests(r.sim),
                 (QStringList{QStringLiteral("1SendEram"), QStringLiteral("1SendRTCEram"),
                              QStringLiteral("1SendAPEram"), QStringLiteral("1GetVersion")}));

        QVERIFY(M.DatFileLoaded);
        QVERIFY(r.shell.loadedWhenShown);
        QCOMPARE(M.DatFileName, r.database());
        QVERIFY(M.DownloadMode);
        QVERIFY(M.HasRTC);
        QVERIFY(M.DataSaved);
        // The model was loaded from the new database: the file holds the configuration.
        QCOMPARE(Differences(M, config, true), QStringList());

        QCOMPARE(Memfile, r.home.file(QStringLiteral("download.mem")));
        QCOMPARE(RTCMemfile, r.home.file(QStringLiteral("rtcdownload.mem")));
        QCOMPARE(APMemfile, r.home.file(QStringLiteral("apdownload.mem")));
        QCOMPARE(r.memFileKey(), Memfile);
        for (const QString& f : {r.database(), Memfile, RTCMemfile, APMemfile})
            QVERIFY2(OwnerOnly(f), qPrintable(f));
        QCOMPARE(r.ends.ends, 0);
    }

    // kd900sim started without a database serves a factory configuration: a first download
    // from it loads with none of the loader's boxes and gives that configuration back, with
    // or without the option boards.
    void downloadFromAFactoryController_data() {
        QTest::addColumn<bool>("boards");
        QTest::newRow("both boards") << true;
        QTest::newRow("no boards") << false;
    }
    void downloadFromAFactoryController() {
        QFETCH(bool, boards);
        DownloadRig r;
        auto factory = std::make_unique<SettingsModel>();
        QVERIFY(kd900sim::FactoryConfiguration(*factory));
        QCOMPARE(factory->CurrentPortUnlock[2], QStringLiteral("27406"));
        QCOMPARE(factory->Lock, QStringLiteral("D"));
        QCOMPARE(factory->Terminator, QStringLiteral("#"));
        QCOMPARE(factory->AnswerCode, QStringLiteral("7259"));
        kd900sim::ServeConfiguration(r.sim, *factory);
        const Answer answer = boards ? Answer::Yes : Answer::No;
        r.answers.on(RtcTitle, answer);
        r.answers.on(Lx5Title, answer);

        mnuKD900Download_Click();

        QCOMPARE(r.ui.titles(), (QStringList{ConfirmTitle, RtcTitle, Lx5Title, InfoTitle}));
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(M.HasRTC, boards);
        QCOMPARE(Differences(M, *factory, boards), QStringList());
        QCOMPARE(r.ends.ends, 0);
    }

    // kd900sim given a database with --config serves what the program makes of that file: one
    // with emptied and invalid values downloads to the very values the loader gives it, with
    // none of the loader's boxes. The simulator writes neither the file nor the program folder,
    // and says what the load found.
    void downloadFromASimulatorGivenADatabase() {
        DownloadRig r;
        const QString dat = r.home.file(QStringLiteral("damaged.dat"));
        QVERIFY(writeBytes(dat, DamagedDatabase()));
        M.DatFileName = dat;
        FileLoad();
        QVERIFY(M.DatFileLoaded);
        QVERIFY(r.ui.titles().contains(ReportTitle));
        QVERIFY(!r.ui.titles().contains(SystemTitle));
        const auto shown = std::make_unique<SettingsModel>(M);
        QCOMPARE(shown->TimeOut[1], QStringLiteral("180"));
        QCOMPARE(shown->HangTime1[2], QStringLiteral("50"));
        QVERIFY(QFile::remove(r.home.file(QStringLiteral("error.log"))));
        const QByteArray file = readBytes(dat);
        ClearAllData();
        r.ui.boxes.clear();

        // The simulator is a program of its own here, which no test can step: the serial timers
        // do not tick, so that however long it takes to answer, no time-out passes.
        r.ticking.reset();
        const QString link = r.home.file(QStringLiteral("kd900"));
        QProcess sim;
        sim.start(QStringLiteral(KD900SIM_PROGRAM),
                  {QStringLiteral("--quiet"), QStringLiteral("--config"), dat,
                   QStringLiteral("--link"), link});
        QVERIFY(sim.waitForReadyRead(20000));
        QCOMPARE(QString::fromLocal8Bit(sim.readLine()).trimmed(), link);
        QVERIFY(!QFileInfo::exists(r.home.file(QStringLiteral("error.log"))));
        QVERIFY(writeBytes(r.home.file(QStringLiteral("kvx.ini")),
                           "[Ports]\r\nCOM1=" + link.toUtf8() + "\r\n"));
        r.answers.on(RtcTitle, Answer::Yes);
        r.answers.on(Lx5Title, Answer::Yes);

        mnuKD900Download_Click();

        QCOMPARE(r.ui.titles(), (QStringList{ConfirmTitle, RtcTitle, Lx5Title, InfoTitle}));
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(Differences(M, *shown, true), QStringList());
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitCode(), 0);
        const QString said = QString::fromLocal8Bit(sim.readAllStandardError());
        QVERIFY2(said.contains(dat + QStringLiteral(" has errors or warnings")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("TimeOut(3)")), qPrintable(said));
        QCOMPARE(readBytes(dat), file);
        QCOMPARE(r.ends.ends, 0);
    }

    // Every file a download writes in the program folder, made a symbolic link beforehand, or
    // given a second name elsewhere (each row plants one kind of link at all of them), in a
    // folder readable by all: the download goes through, each file is a new one in the link's
    // place, open to its owner only like the folder, and what the links led to is left as it
    // was, mode included. The database's name is taken by the link, so the database gets a
    // name of its own beside it.
    void linksInTheProgramFolderAreNotWrittenThrough_data() {
        QTest::addColumn<QString>("link");
        for (const char* link : LinkKinds) QTest::newRow(link) << QString::fromLatin1(link);
    }
    void linksInTheProgramFolderAreNotWrittenThrough() {
        QFETCH(QString, link);
        DownloadRig r;
        const SettingsModel config = r.serveKnownConfiguration();
        r.answers.on(RtcTitle, Answer::Yes);
        r.answers.on(Lx5Title, Answer::Yes);
        QStringList files{QStringLiteral("error.log"), QStringLiteral("download.mem"),
                          QStringLiteral("rtcdownload.mem"), QStringLiteral("apdownload.mem"),
                          QStringLiteral("download.era")};
        // kvx.ini names the simulator's port: only a second name keeps what it holds.
        if (link == QLatin1String("hard")) files << QStringLiteral("kvx.ini");
        std::vector<std::unique_ptr<PlantedLink>> planted;
        for (const QString& file : files) {
            planted.push_back(std::make_unique<PlantedLink>(r.home.file(file), link));
            QVERIFY(planted.back()->planted());
        }
        const PlantedLink atDatabase(r.database(), link);
        QVERIFY(atDatabase.planted());
        QVERIFY(QFile::setPermissions(r.home.path(),
                                      QFile::permissions(r.home.path()) | QFileDevice::ReadGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther));

        mnuKD900Download_Click();

        QCOMPARE(r.ui.titles(), (QStringList{ConfirmTitle, RtcTitle, Lx5Title, InfoTitle}));
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(Differences(M, config, true), QStringList());
        QVERIFY(atDatabase.untouched());
        QCOMPARE(M.DatFileName,
                 r.home.file(QStringLiteral("Dwnld_") + Stamp + QStringLiteral("_2.dat")));
        files << QFileInfo(M.DatFileName).fileName();
        QCOMPARE(QFile::permissions(r.home.path()) & 0x0FFF,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        for (int i = 0; i < files.size(); ++i) {
            const QString path = r.home.file(files[i]);
            QVERIFY2(!QFileInfo(path).isSymLink() && QFileInfo(path).isFile(), qPrintable(path));
            QVERIFY2(OwnerOnly(path), qPrintable(path));
            if (i < int(planted.size())) QVERIFY2(planted[i]->untouched(), qPrintable(path));
        }
    }

    // A main dump that does not complete ends the download with the editors closed, the model
    // empty and no database.
    // A dump whose lines came out of order is one that did not complete: nothing of it is
    // decoded.
    void mainDumpFails_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("dumpBox");
        QTest::newRow("controller silent") << "silent" << QStringLiteral("Serial Timeout");
        QTest::newRow("port cannot be opened") << "no port" << QStringLiteral("Serial Port Error");
        QTest::newRow("a line repeated") << "repeated" << QStringLiteral("Serial Data Error");
    }
    void mainDumpFails() {
        QFETCH(QString, fault);
        QFETCH(QString, dumpBox);
        DownloadRig r;
        if (fault == QLatin1String("repeated")) {
            SettingsModel config;
            FillKnownConfiguration(config);
            QList<QByteArray> image = kd900sim::EncodeMainImage(config);
            image.insert(1267, image[1266]);
            r.sim.setMainImage(image);
        } else {
            r.sim.addFault(Fault::silence().on("^1SendEram"));
        }
        if (fault == QLatin1String("no port"))
            writeBytes(r.home.file(QStringLiteral("kvx.ini")),
                       "[Ports]\r\nCOM1=" + r.home.file(QStringLiteral("no-such-tty")).toUtf8() +
                           "\r\n");
        M.HangTime1[1] = QStringLiteral("77");

        mnuKD900Download_Click();

        QCOMPARE(r.ui.titles(),
                 (QStringList{ConfirmTitle, dumpBox, QStringLiteral("Download Error")}));
        const MessageBoxRequest box = r.ui.boxes.last().request;
        QCOMPARE(box.text, QStringLiteral("An error occurred during the download\r\n\r\n"
                                          "The download is not complete and is not useable\r\n\r\n"
                                          "Please check your cables and connection to the "
                                          "controller and try again"));
        QCOMPARE(box.icon, Icon::Exclamation);
        if (fault == QLatin1String("repeated"))
            QVERIFY(r.ui.boxes[1].request.text.endsWith(
                QStringLiteral("Line 1268 carries the index \"1266\" where 1267 was due.")));
        QCOMPARE(r.shell.calls, (QStringList{QStringLiteral("guard"), QStringLiteral("unload")}));
        QCOMPARE(M.HangTime1[1], QString());
        QVERIFY(!M.DatFileLoaded);
        QCOMPARE(M.DatFileName, r.database());
        QVERIFY(!QFileInfo::exists(r.database()));
        QVERIFY(!QFileInfo::exists(r.home.file(QStringLiteral("download.era")))); // no decode
        QCOMPARE(r.memFileKey(), QString());
    }

    // A dump that came to its end but is no whole image (a line too many, before the last or
    // after it, the last repeated, the first or the last missing) is refused with a plain box
    // that says what is wrong, before anything is decoded. The configuration was cleared
    // before the dump and stays so; no database is written.
    void dumpThatIsNoWholeImage_data() {
        QTest::addColumn<QList<QByteArray>>("image");
        QTest::addColumn<QString>("fault");
        SettingsModel config;
        FillKnownConfiguration(config);
        const QList<QByteArray> image = kd900sim::EncodeMainImage(config);
        const int last = EramLineCount;
        const QString past = PastTheLastLine();
        const auto tooFew = TooFewLines;
        QList<QByteArray> extra = image;
        extra.insert(last - 1, QByteArray::number(last - 1) + ",7");
        QTest::newRow("a line added before the last") << extra << past;
        QTest::newRow("a line after the last")
            << image + QList<QByteArray>{QByteArray::number(last) + ",7"} << past;
        QTest::newRow("the last line repeated") << image + QList<QByteArray>{image.last()} << past;
        QTest::newRow("the first line missing") << image.mid(1) << tooFew(last - 1);
        QTest::newRow("the last line missing") << image.mid(0, last - 1) << tooFew(last - 1);
        QTest::newRow("100 lines") << image.mid(0, 100) << tooFew(100);
    }
    void dumpThatIsNoWholeImage() {
        QFETCH(QList<QByteArray>, image);
        QFETCH(QString, fault);
        DownloadRig r;
        r.sim.setMainImage(image);
        M.HangTime1[1] = QStringLiteral("77");
        M.DownloadMode = false;

        mnuKD900Download_Click();

        QCOMPARE(r.ui.titles(), (QStringList{ConfirmTitle, QStringLiteral("Download Error")}));
        const MessageBoxRequest box = r.ui.boxes.last().request;
        QCOMPARE(box.text, QStringLiteral("An error occurred during the download\r\n\r\n"
                                          "The memory image the controller sent is not "
                                          "useable. ") +
                               fault +
                               QStringLiteral("\r\n\r\nPlease check your cables and connection "
                                              "to the controller and try again"));
        QCOMPARE(box.icon, Icon::Exclamation);
        QCOMPARE(r.shell.calls, (QStringList{QStringLiteral("guard"), QStringLiteral("unload")}));
        QCOMPARE(r.memFileKey(), Memfile); // the dump itself came to its end
        QCOMPARE(M.HangTime1[1], QString());
        QVERIFY(!M.DownloadMode);
        QVERIFY(!M.DatFileLoaded);
        QVERIFY(!QFileInfo::exists(r.database()));
        QVERIFY(!QFileInfo::exists(r.home.file(QStringLiteral("download.era")))); // no decode
        QCOMPARE(Requests(r.sim), QStringList{QStringLiteral("1SendEram")});
    }

    // A download stopped at any of its writes (the disk as each write step leaves it, which
    // is what a program killed there leaves) never leaves a database that is not whole: until
    // the database is written there is none, and from then on it is the whole one. error.log
    // is the last one or the new one, whole, at every step too.
    void downloadStoppedAtAnyWriteLeavesNoPartDatabase_data() {
        QTest::addColumn<bool>("rtc");
        QTest::newRow("with the RTC option") << true;
        QTest::newRow("without") << false;
    }
    void downloadStoppedAtAnyWriteLeavesNoPartDatabase() {
        QFETCH(bool, rtc);
        DownloadRig r;
        const SettingsModel config = r.serveKnownConfiguration();
        r.answers.on(RtcTitle, rtc ? Answer::Yes : Answer::No);
        r.answers.on(Lx5Title, Answer::Yes);
        const QString log = r.home.file(QStringLiteral("error.log"));
        QVERIFY(writeBytes(log, "the last load's log\r\n"));

        QList<QByteArray> databases; // each database seen, once per change
        QList<QByteArray> logs;
        QStringList written;
        int steps = 0;
        setFileWriteWatcher([&](const QString& path) {
            ++steps;
            written << QFileInfo(path).fileName();
            const QStringList found =
                QDir(r.home.path()).entryList({QStringLiteral("Dwnld_*.dat")}, QDir::Files);
            QVERIFY(found.isEmpty() || found == QStringList{QFileInfo(r.database()).fileName()});
            if (!found.isEmpty() &&
                (databases.isEmpty() || databases.last() != readBytes(r.database())))
                databases << readBytes(r.database());
            const QByteArray logNow = readBytes(log);
            if (logs.isEmpty() || logs.last() != logNow) logs << logNow;
        });
        const auto unwatch = qScopeGuard([] { setFileWriteWatcher({}); });

        mnuKD900Download_Click();
        setFileWriteWatcher({});

        QCOMPARE(r.ui.titles(), (QStringList{ConfirmTitle, RtcTitle, Lx5Title, InfoTitle}));
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(Differences(M, config, rtc), QStringList());
        // Every file of the download was watched as it was written.
        for (const char* f :
             {"download.mem", "download.era", "apdownload.mem", "kvx.ini", "error.log"})
            QVERIFY2(written.contains(QLatin1String(f)), f);
        QCOMPARE(written.contains(QStringLiteral("rtcdownload.mem")), rtc);
        QVERIFY(steps > EramLineCount);
        // The database appeared once, whole, as it is now.
        QCOMPARE(databases, QList<QByteArray>{readBytes(r.database())});
        QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"), r.database()),
                 rtc ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(logs, (QList<QByteArray>{"the last load's log\r\n", readBytes(log)}));
        QVERIFY(readBytes(log).startsWith("RESULTS OF dat EDIT/VALIDATION"));
    }

    // A board whose data cannot be had only warns; the download goes on to a loaded database,
    // and a failed RTC board still leaves the controller marked as having the option.
    void optionBoardFails_data() {
        QTest::addColumn<Dump>("board");
        QTest::addColumn<bool>("dumpFails"); // else the dump is served but cannot be decoded
        QTest::addColumn<QString>("warning");
        QTest::newRow("RTC dump") << Dump::RTC << true
                                  << QStringLiteral("The RTC Option data could NOT be downloaded"
                                                    "\r\n\r\nThe program will proceed without the "
                                                    "RTC Option data");
        QTest::newRow("RTC decode") << Dump::RTC << false
                                    << QStringLiteral("An error occurred while decoding the RTC "
                                                      "data\r\n\r\nThe program will proceed "
                                                      "without the RTC data");
        QTest::newRow("autopatch dump")
            << Dump::AP << true
            << QStringLiteral("The Autopatch Option data could NOT be downloaded\r\n\r\n"
                              "The program will proceed without the Autopatch Option data");
        QTest::newRow("autopatch decode")
            << Dump::AP << false
            << QStringLiteral("An error occurred while decoding the autopatch data\r\n\r\n"
                              "The program will proceed without the Autopatch Option data");
    }
    void optionBoardFails() {
        QFETCH(Dump, board);
        QFETCH(bool, dumpFails);
        QFETCH(QString, warning);
        DownloadRig r;
        SettingsModel config;
        FillKnownConfiguration(config);
        config.FreqString[15] = QStringLiteral("4465002");
        config.AutoDial[3] = QStringLiteral("5551234");
        r.serve(config);
        if (dumpFails)
            r.sim.addFault(
                Fault::silence().on(board == Dump::RTC ? "^1SendRTCEram" : "^1SendAPEram"));
        else
            r.sim.setRecords(board, {board == Dump::RTC ? QByteArray("T199146520\r\n")
                                                        : QByteArray("RA2015551234\r\n")});
        r.answers.on(RtcTitle, Answer::Yes);
        r.answers.on(Lx5Title, Answer::Yes);

        mnuKD900Download_Click();

        QStringList warnings;
        for (const ShownBox& b : r.ui.boxes)
            if (b.request.title == WarnTitle) warnings << b.request.text;
        QCOMPARE(warnings, QStringList{warning});
        QVERIFY(r.ui.titles().contains(InfoTitle));
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(r.shell.calls.last(), QStringLiteral("after load"));
        QVERIFY(M.HasRTC);
        QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"), r.database()),
                 QStringLiteral("1"));
        QCOMPARE(Requests(r.sim).last(), QStringLiteral("1GetVersion"));
        if (board == Dump::RTC && dumpFails) {
            // The RTC-only entries were written as the cleared model left them.
            QCOMPARE(ReadSetting(QStringLiteral("Remote"), QStringLiteral("FreqString(15)"),
                                 r.database()),
                     QString());
            QCOMPARE(M.AutoDial[3], QStringLiteral("5551234"));
        }
    }

    // A whole dump whose bytes a field cannot take ends the download in a plain box that names
    // the field and the reason, not in the system error box; the configuration was cleared
    // before the dump and stays so, and no database is written.
    void dumpWithAFieldThatCannotBeDecoded() {
        DownloadRig r;
        const DecodeFault& fault = DecodeFaults().first();
        QList<QByteArray> image = NumberedLines(KnownValuesWith(fault), {0, 10, 0});
        r.sim.setMainImage(image);
        M.HangTime1[1] = QStringLiteral("77");

        mnuKD900Download_Click();

        QCOMPARE(r.ui.titles(), (QStringList{ConfirmTitle, WarnTitle}));
        const MessageBoxRequest box = r.ui.boxes.last().request;
        QCOMPARE(box.text, QStringLiteral("An error occurred while decoding the download\r\n\r\n") +
                               fault.words +
                               QStringLiteral("\r\n\r\nThe download is not complete and is "
                                              "not useable"));
        QCOMPARE(box.icon, Icon::Exclamation);
        QCOMPARE(r.shell.calls, (QStringList{QStringLiteral("guard"), QStringLiteral("unload")}));
        QCOMPARE(M.HangTime1[1], QString());
        QCOMPARE(M.MeterSetPoint[1], QString());
        QVERIFY(!M.DatFileLoaded);
        QVERIFY(!QFileInfo::exists(r.database()));
        QCOMPARE(Requests(r.sim), QStringList{QStringLiteral("1SendEram")});
    }
};

QTEST_GUILESS_MAIN(TestFlowsDownload)
#include "test_flows_download.moc"
