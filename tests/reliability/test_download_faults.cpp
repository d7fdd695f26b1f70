// The download under a failing link, from the menu command to the loaded database: a refusal
// of each request and of the lock line, silence, a dropped line, garbage, split and slow
// replies. Whatever happens, no success is reported after a failure, the port is closed, the
// database that was open is left as it was and no half database is written.

#include "download/dump.h"
#include "download/flows.h"
#include "storage/ini.h"
#include "tests/download/image_encoder.h"
#include "tests/download/test_flows_support.h"
#include "tests/link/test_serial_fixture.h"
#include "tools/kd900sim/memory_image.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <functional>

using namespace kvx;
using namespace kvx::test;
using kd900sim::Dump;
using kd900sim::DumpFault;
using kd900sim::Fault;
using kd900sim::Simulator;

namespace {

using Script = std::function<void(Simulator&)>;

// How a run must end.
enum Outcome {
    Fails,          // no database, nothing loaded, the failure reported
    Succeeds,       // the controller's configuration loaded whole
    VersionMissing, // loaded whole but for the firmware version, which the loader asked for
    BoardsMissing,  // loaded after a warning, without (some of) the option boards' data
};

// Settings that only the option boards' dumps and the version query bring.
bool fromBoardsOrVersion(const QString& key) {
    static const QStringList stems = {
        "FreqString", "CTCSS",        "CTCSSMode",  "RadioMode",  "MessageMacro",   "DTMF",
        "AutoDial",   "TollRestrict", "AnswerCode", "RingNumber", "FirmwareVersion"};
    const QString stem = key.section(u'(', 0, 0);
    const int index = key.section(u'(', 1).chopped(1).toInt();
    if (stem == QLatin1String("FreqString") || stem == QLatin1String("CTCSS") ||
        stem == QLatin1String("CTCSSMode") || stem == QLatin1String("RadioMode"))
        return index > 10;
    if (stem == QLatin1String("MessageMacro")) return index > 40;
    if (stem == QLatin1String("DTMF")) return index > 20;
    return stems.contains(stem);
}

const QString ConfirmTitle = QStringLiteral("Confirm Download");

// A controller on COM1 holding a known configuration on every board, a database already open
// in the program, and the main window's stand-ins. The serial timers tick in step with the
// simulator: five silent ticks end a dump, and a whole image fits in the whole-transfer limit.
struct Rig : SimulatedLink {
    FlowAnswers answers{ui};
    FakeShell shell;
    CountingProgramEnd ends;
    SteppedTicks ticking{*this, SteppedTicks::ForWholeImages};
    SettingsModel config;
    QString openDatabase;
    QByteArray openBytes;

    Rig() {
        InitProgramOnce();
        M.ProgramVersion = ProgramVersionText();
        M.SupportedFirmwarePrefix = SupportedFirmwarePrefixText();
        ClearAllData();
        SettingsModel known;
        FillKnownConfiguration(known);
        // The image holds numbers, not the way they were written: "05" comes back as "5".
        auto plain = [](QString& number) { number = QString::number(number.toInt()); };
        plain(known.DTMFSpeech);
        for (int p = 1; p <= 3; ++p) {
            plain(known.RcvMacroActive[p]);
            plain(known.RcvMacroInactive[p]);
        }
        known.MessageMacro[45] = QStringLiteral("TWO FIVE");
        known.DTMFMemory[25] = QStringLiteral("1 2 3 #");
        known.AutoDial[3] = QStringLiteral("5551234");
        known.FreqString[15] = QStringLiteral("4465002");
        known.CTCSS[15] = QStringLiteral("07");
        known.CTCSSMode[15] = QStringLiteral("2");
        known.RadioMode[15] = QStringLiteral("5");
        config = LoadedForm(known, home.file(QStringLiteral("scratch.dat")));
        kd900sim::ServeMainImage(sim, config);
        sim.setRecords(Dump::RTC, kd900sim::EncodeRtcRecords(config));
        sim.setRecords(Dump::AP, kd900sim::EncodeApRecords(config));

        // The database open before the download: a download never touches it.
        openDatabase = home.file(QStringLiteral("current.dat"));
        M.DatFileName = openDatabase;
        QVERIFY(FileWrite() == Success);
        openBytes = readBytes(openDatabase);
        M.DataSaved = true;
        ui.boxes.clear();

        answers.on(ConfirmTitle, Answer::Yes);
        answers.on(RtcTitle, Answer::Yes);
        answers.on(Lx5Title, Answer::Yes);
    }
    QString database() const {
        return home.file(QStringLiteral("Dwnld_") + Stamp + QStringLiteral(".dat"));
    }
};

} // namespace

Q_DECLARE_METATYPE(Script)

class TestDownloadFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void faults_data() {
        QTest::addColumn<Script>("script");
        QTest::addColumn<int>("outcome");
        auto fault = [](Fault f) { return Script([f](Simulator& s) { s.addFault(f); }); };
        auto dump = [](Dump d, DumpFault f) {
            return Script([d, f](Simulator& s) { s.addDumpFault(d, f); });
        };
        QTest::newRow("clean") << Script([](Simulator&) {}) << int(Succeeds);
        QTest::newRow("refused dump request")
            << fault(Fault::nack().on("^1SendEram$")) << int(Fails);
        QTest::newRow("refused board request, asked again")
            << fault(Fault::nack().on("^1SendRTCEram$").times(1)) << int(Succeeds);
        QTest::newRow("refused lock line") << fault(Fault::nack().on("^9876#$")) << int(Succeeds);
        QTest::newRow("refused version query")
            << fault(Fault::nack().on("^1GetVersion$")) << int(VersionMissing);
        QTest::newRow("silence mid-dump")
            << dump(Dump::Main, DumpFault::stopAfter(2000)) << int(Fails);
        const int imageLines = int(kd900sim::EncodeMainImage(SettingsModel{}).size());
        QTest::newRow("silence before the end marker")
            << dump(Dump::Main, DumpFault::stopAfter(imageLines)) << int(Fails);
        QTest::newRow("silent board")
            << fault(Fault::silence().on("^1SendAPEram$")) << int(BoardsMissing);
        QTest::newRow("line dropped mid-dump")
            << dump(Dump::Main, DumpFault::disconnectAfter(2000)) << int(Fails);
        QTest::newRow("line dropped in a board's dump")
            << dump(Dump::RTC, DumpFault::disconnectAfter(1)) << int(BoardsMissing);
        // A value that must be a character code; a garbled number or text decodes as the
        // image's rules read it and is left to the load's checks.
        QTest::newRow("garbage record")
            << dump(Dump::Main, DumpFault::replace(3, "garbage\r\n")) << int(Fails);
        QTest::newRow("garbage before the dump")
            << dump(Dump::Main, DumpFault::insertBefore(1, "junk\r\n")) << int(Fails);
        QTest::newRow("record lost")
            << dump(Dump::Main, DumpFault::replace(2000, "")) << int(Fails);
        QTest::newRow("split records") << Script([](Simulator& s) {
            for (int n : {1, 2, 1000, 3000, 4000})
                s.addDumpFault(Dump::Main, DumpFault::split(n, 3));
        }) << int(Succeeds);
        QTest::newRow("records joined") << Script([](Simulator& s) {
            for (int n : {1, 500, 4000}) s.addDumpFault(Dump::Main, DumpFault::joinWithNext(n));
        }) << int(Succeeds);
        QTest::newRow("every record in two halves")
            << Script([](Simulator& s) { s.setPacing(kd900sim::Pacing::SplitLine); })
            << int(Succeeds);
        QTest::newRow("slow controller")
            << fault(Fault::normal().delayed(300).on("^1Send|^9876#$")) << int(Succeeds);
        // The version query's own "OK" lines are answered first: the version goes missing and
        // the load asks for it.
        QTest::newRow("version answered late")
            << fault(Fault::normal().delayed(300).on("^1GetVersion$")) << int(VersionMissing);
        // The late "+" of the lock line that ended one board's dump comes in front of the next
        // board's first record, or alone.
        for (int ms : {100, 300, 600})
            QTest::addRow("lock line answered %d ms late", ms)
                << fault(Fault::normal().delayed(ms).on("^9876#$")) << int(Succeeds);
        QTest::newRow("lock line and board request answered late")
            << fault(Fault::normal().delayed(300).on("^1SendAPEram$|^9876#$")) << int(Succeeds);
    }
    void faults() {
        QFETCH(Script, script);
        QFETCH(int, outcome);
        Rig r;
        script(r.sim);

        mnuKD900Download_Click();

        const QStringList titles = r.ui.titles();
        const QStringList diff = Differences(M, r.config, true);
        const bool reportedDone = titles.contains(InfoTitle);
        if (outcome == Fails) {
            QVERIFY2(!reportedDone, qPrintable(titles.join(u'|')));
            QVERIFY2(titles.contains(QStringLiteral("Download Error")) ||
                         titles.contains(QStringLiteral("ERAM Decode Error")),
                     qPrintable(titles.join(u'|')));
            QVERIFY(!M.DatFileLoaded);
            QVERIFY(!QFileInfo::exists(r.database()));
        } else {
            QVERIFY2(reportedDone, qPrintable(titles.join(u'|')));
            QVERIFY(M.DatFileLoaded);
            QCOMPARE(M.DatFileName, r.database());
            QCOMPARE(titles.contains(WarnTitle), outcome == BoardsMissing);
            for (const QString& d : diff) {
                const QString key = d.section(u':', 0, 0);
                const bool allowed = outcome == VersionMissing
                                         ? key == QLatin1String("FirmwareVersion")
                                         : outcome == BoardsMissing && fromBoardsOrVersion(key);
                QVERIFY2(allowed, qPrintable(d));
            }
        }
        QVERIFY(!r.port.isOpen());
        QCOMPARE(readBytes(r.openDatabase), r.openBytes);
        QCOMPARE(r.ends.ends, 0);
    }
};

QTEST_GUILESS_MAIN(TestDownloadFaults)
#include "test_download_faults.moc"
