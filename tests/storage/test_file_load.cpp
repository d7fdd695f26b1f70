/*
 * Drives FileLoad over real files in a test folder and checks what it leaves behind: the model M,
 * the boxes shown, error.log and the database file itself. initTestCase makes one complete valid
 * database by loading defaults and saving them; most tests place that database, or a copy with a
 * few keys changed, queue the answers to the expected boxes and then load. M and the folder are
 * shared by all the tests, so init resets two flags, and tests that change permissions restore
 * them before they end. The recording and counting helpers register themselves when constructed,
 * so they must exist before FileLoad is called.
 */
#include "model/key_registry.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "storage/file_load.h"
#include "storage/file_write.h"
#include "storage/ini.h"
#include "tests/storage/read_only_files.h"
#include "tests/storage/storage_test_util.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"
#include "tests/support/watched_fifo.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace kvx;
using namespace kvx::test;

namespace {

// The rule that opens a log entry. Logs are compared whole, so its length of 42 has to match what
// the loader writes.
const QString Asterisks(42, u'*');
const QString CrLf = QStringLiteral("\r\n");

// One block of error.log as the loader should write it. The text before it already ends in CR LF,
// so the leading CR LF makes an empty line between the header and the first entry, and between one
// entry and the next.
QString Entry(const QString& lines, bool warning = false) {
    return CrLf + Asterisks + CrLf + (warning ? QStringLiteral("WARNING ONLY") + CrLf : QString()) +
           lines + CrLf;
}

// "Section|Key=Value" sets a key, "Section|Key" deletes it.
void Apply(IniDocument& doc, const QStringList& changes) {
    // The caller passes a fresh document, and changes are applied in list order. A failed QVERIFY
    // returns from this helper alone: the test is marked failed, but its caller carries on.
    for (const QString& change : changes) {
        const QString section = change.section(u'|', 0, 0);
        // Takes all that follows the first bar, so a value may itself hold a bar.
        const QString rest = change.section(u'|', 1);
        // The equals sign decides, not the value: "PortSwitches|IDStartSelect(2)=" stores an empty
        // value, while "Scheduler|Week(20)" removes the key. The loader can treat the two
        // differently. Further equals signs stay in the value.
        if (rest.contains(u'='))
            QVERIFY(doc.write(section, rest.section(u'=', 0, 0), rest.section(u'=', 1)));
        else
            QVERIFY(doc.remove(section, rest));
    }
}

// "Setting(index)" or "Setting" of the model.
QString& Setting(const QString& ref) {
    // For "HangTime1(2)" the bracket is at position 9, so the name is "HangTime1"; what follows
    // the bracket is "2)", and chopping one character leaves index 2.
    const qsizetype open = ref.indexOf(u'(');
    const QString name = open < 0 ? ref : ref.left(open);
    // A setting without an index, such as "FanTime", is held at index 1.
    const int index = open < 0 ? 1 : ref.mid(open + 1).chopped(1).toInt();
    const DatabaseKey* key = FindSetting(name);
    // Stops the whole run, since a misspelt name in a test row leaves no value that a reference
    // could be returned to.
    if (!key) qFatal("no setting %s", qPrintable(name));
    // A reference into the live model, so it shows the result of the latest load and must be read
    // after FileLoad.
    return key->value(index);
}

} // namespace

// Each test builds its own ScriptedUi, so boxes and beeps are counted from zero, while the folder
// and the model carry over from one test to the next.
class TestFileLoad : public QObject {
    Q_OBJECT

    TestHome home;
    // Filled once by initTestCase. Tests parse or copy it and leave it unchanged, so no test sees
    // another one's edits.
    QByteArray valid; // every key present and valid, with the RTC option

    // Latin-1 turns each byte into one character, so no byte of the log is lost or merged before
    // the comparison.
    QString logText() const {
        return QString::fromLatin1(readBytes(home.file(QStringLiteral("error.log"))));
    }
    // The date and time are fixed text, so a test that compares the header itself needs a
    // ManualClock alive during the load. A test that uses just its length does not, because the
    // stamp has a fixed width.
    QString header(const QString& file, bool download = false) const {
        return QStringLiteral("RESULTS OF dat EDIT/VALIDATION\r\n") +
               (download ? QStringLiteral("Download from controller into file: ")
                         : QStringLiteral("Load of file: ")) +
               file + QStringLiteral("\r\nInitiated at: 20261217 0905\r\n");
    }
    // Makes the named file the one the next FileLoad or FileWrite works on. A null array means
    // that no file shall exist, while an empty array that is not null would still create an empty
    // file.
    QString place(const QString& name, const QByteArray& bytes) {
        const QString path = home.file(name);
        // Rows reuse the same names, and some leave the file read-only. Removing it first gives
        // the new file fresh permissions instead of failing to open the old one for writing.
        QFile::remove(path);
        if (!bytes.isNull()) writeBytes(path, bytes);
        M.DatFileName = path;
        return path;
    }
    // Starts from the valid database on each call, so changes never add up across rows, and a
    // finding in the log can come just from the keys named here.
    QString placeChanged(const QStringList& changes) {
        IniDocument doc = IniDocument::parse(valid);
        Apply(doc, changes);
        return place(QStringLiteral("changed.dat"), doc.toBytes());
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test. The valid database is made by the program's
    // own loader and writer, so it follows the key tables by itself when a key or a default
    // changes.
    void initTestCase() {
        InitProgramOnce();
        ScriptedUi ui;
        // With the RTC option on, so that the saved database carries HasRTC=1 and later loads do
        // not ask about it.
        LoadDefaults(ui, home.file(QStringLiteral("defaults.dat")), true);
        QVERIFY(M.DatFileLoaded);
        M.DatFileName = home.file(QStringLiteral("valid.dat"));
        QCOMPARE(FileWrite(), Success);
        valid = readBytes(M.DatFileName);
    }
    // Qt Test calls this before each data row as well as before each test. The rows of
    // errorLogAndReport and options leave these flags set in the shared model, and a leftover
    // DownloadMode would change the log header of the next test.
    void init() {
        M.DownloadMode = false;
        M.DVRWrite = false;
    }

    // The baseline for the other tests: when a valid database loads in silence, any box or log
    // entry elsewhere comes from what that test changed.
    void validFileLoadsWithoutBoxesAndLogsTheHeaderOnly() {
        // Holds the time at the value header() expects; without it the comparison of the whole log
        // would depend on the hour of the run.
        ManualClock clock;
        ScriptedUi ui;
        RecordingMenus menus;
        const QString file = place(QStringLiteral("clean.dat"), valid);
        // A stale value and a raised error flag show that the load replaces what an earlier load
        // left, and does not merely fill gaps.
        M.FanTime = QStringLiteral("stale");
        M.ErrorFound = true;
        FileLoad();
        QVERIFY(M.DatFileLoaded);
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(ui.beeps, 0);
        QVERIFY(!M.ErrorFound && !M.WarningFound);
        // A load that found nothing to correct leaves no unsaved changes.
        QVERIFY(M.DataSaved);
        QCOMPARE(M.FanTime, QStringLiteral("1"));
        QCOMPARE(logText(), header(file));
        QCOMPARE(M.ErrorLogPath, home.file(QStringLiteral("error.log")));
        QCOMPARE(menus.rtc, std::optional<bool>(true));
        QVERIFY(menus.rtcEnabled && menus.dvrEnabled);
        QCOMPARE(readBytes(file), valid); // nothing written back
    }

    // Write, load, write: the same bytes.
    void writeLoadWriteGivesTheSameFile_data() {
        QTest::addColumn<bool>("hasRTC");
        QTest::newRow("with RTC") << true;
        QTest::newRow("without RTC") << false;
    }
    // Sets values away from their defaults, saves, loads and saves again. A key that the writer
    // leaves out or that the loader alters would show up as a difference between the two files.
    void writeLoadWriteGivesTheSameFile() {
        QFETCH(bool, hasRTC);
        ScriptedUi ui;
        LoadDefaults(ui, home.file(QStringLiteral("rt.dat")), hasRTC);
        // Values off the defaults in every kind of section.
        M.HangTime1[2] = QStringLiteral("75");
        M.Hours[3] = QStringLiteral("99");
        M.ClockCorrection = QStringLiteral("A7");
        M.FreqString[2] = QStringLiteral("1468003");
        // The load turns this 0 into 90, yet both files must be equal, so the test also requires
        // the writer to store the same text for 0 as for 90.
        M.P3MessageNum[1] = QStringLiteral("0");
        M.MessageMacro[7].clear();
        M.NewPortUnlock[1] = QStringLiteral("4321");
        M.Macro[4] = QStringLiteral("101 860");
        M.AutoDial[200] = QStringLiteral("5551234");
        // The model holds 7.01 at the first save and 7.02 at the second. Equal files therefore
        // require that this value in memory does not decide what is written.
        M.Converted = QStringLiteral("7.01");
        M.DatFileName = home.file(QStringLiteral("first.dat"));
        // The first row leaves a file of this name. Removing it makes the save start from nothing,
        // so no key or ordering of the older file can carry over.
        QFile::remove(M.DatFileName);
        QCOMPARE(FileWrite(), Success);
        const QByteArray first = readBytes(M.DatFileName);

        // DatFileName still names first.dat, so this reads back what was just saved.
        FileLoad();
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(M.HasRTC, hasRTC);
        QCOMPARE(M.Hours[3], QStringLiteral("99"));
        QCOMPARE(M.P3MessageNum[1], QStringLiteral("90"));
        QCOMPARE(M.NewPortUnlock[1], QStringLiteral("4321"));
        QCOMPARE(M.Converted, QStringLiteral("7.02"));
        // A second name keeps the first result untouched on disk; the comparison itself uses the
        // bytes already held in "first".
        M.DatFileName = home.file(QStringLiteral("second.dat"));
        QFile::remove(M.DatFileName);
        QCOMPARE(FileWrite(), Success);
        QCOMPARE(readBytes(M.DatFileName), first);
    }

    // The titles column lists the boxes in order, with "input" standing for a text prompt. The
    // version column is what the model holds after the load; inFile and kvxVersion are what the
    // file holds, which shows whether an answer was stored.
    void versionQuestions_data() {
        QTest::addColumn<QString>("stored"); // "-" for no key
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QStringList>("inputs"); // "-" for Cancel
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("inFile"); // "-" for no key
        QTest::addColumn<QString>("kvxVersion");
        QTest::addColumn<bool>("loaded");

        const QString vd = QStringLiteral("VERSION DIFFERENCE");
        const QString input = QStringLiteral("input");
        QTest::newRow("702") << "702" << QList<Answer>{} << QStringList{} << QStringList{} << "702"
                             << "702"
                             << "7.02" << true;
        // A version that begins with 70 passes without a question, and what follows need not be a
        // digit. The text is kept as it stands.
        QTest::newRow("70 and more")
            << "70x" << QList<Answer>{} << QStringList{} << QStringList{} << "70x"
            << "70x"
            << "7.02" << true;
        // A stored version is not normalised: "7.02" does not begin with "70", so it counts as
        // different. A typed "7.02" is treated otherwise, as the row with an entered version
        // shows.
        QTest::newRow("7.02 keeps its point, No ends the load")
            << "7.02" << QList<Answer>{Answer::No} << QStringList{} << QStringList{vd} << "7.02"
            << "7.02"
            << "7.02" << false;
        QTest::newRow("528 No") << "528" << QList<Answer>{Answer::No} << QStringList{}
                                << QStringList{vd} << "528"
                                << "528"
                                << "7.02" << false;
        // The first Yes continues the load and the second allows the overwrite. Both version keys
        // in the file then change, 528 to 701 and KVXVersion to 7.01.
        QTest::newRow("528 Yes, overwrite Yes") << "528" << QList<Answer>{Answer::Yes, Answer::Yes}
                                                << QStringList{} << QStringList{vd, vd} << "701"
                                                << "701"
                                                << "7.01" << true;
        // Refusing the overwrite does not end the load: the model and the file both keep 528.
        QTest::newRow("528 Yes, overwrite No") << "528" << QList<Answer>{Answer::Yes, Answer::No}
                                               << QStringList{} << QStringList{vd, vd} << "528"
                                               << "528"
                                               << "7.02" << true;
        // Typed text is trimmed and loses its point, so " 7.02 " becomes 702. That is stored in
        // the file and passes the check, so no further box follows.
        QTest::newRow("empty, entered 7.02")
            << "" << QList<Answer>{Answer::Yes} << QStringList{" 7.02 "} << QStringList{vd, input}
            << "702"
            << "702"
            << "7.02" << true;
        // Cancel does not count as No: the question returns. The No that follows brings a box that
        // just warns, for which no answer is queued, and the load completes with an empty version
        // and no key added to the file.
        QTest::newRow("missing, Cancel asks again, then No")
            << "-" << QList<Answer>{Answer::Yes, Answer::No} << QStringList{"-"}
            << QStringList{vd, input, vd, vd} << ""
            << "-"
            << "7.02" << true;
        // Without a version there is nothing to compare, so No leads to the warning and the load
        // still completes, unlike No to a version that differs.
        QTest::newRow("empty, No")
            << "" << QList<Answer>{Answer::No} << QStringList{} << QStringList{vd, vd} << ""
            << ""
            << "7.02" << true;
        // The typed version is stored before it is checked. The file therefore keeps 528 even
        // though the No to the next question abandons the load.
        QTest::newRow("empty, entered 528, then No")
            << "" << QList<Answer>{Answer::Yes, Answer::No} << QStringList{"528"}
            << QStringList{vd, input, vd} << "528"
            << "528"
            << "7.02" << false;
    }
    // Places the database with the row's version, plays the answers and then checks the boxes, the
    // model and the file.
    void versionQuestions() {
        QFETCH(QString, stored);
        QFETCH(QList<Answer>, answers);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, titles);
        QFETCH(QString, version);
        QFETCH(QString, inFile);
        QFETCH(QString, kvxVersion);
        QFETCH(bool, loaded);

        IniDocument doc = IniDocument::parse(valid);
        if (stored == QLatin1String("-"))
            doc.remove(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"));
        else
            doc.write(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"), stored);
        const QString file = place(QStringLiteral("version.dat"), doc.toBytes());
        // A known text in the log lets the end of the test tell an abandoned load, which must not
        // touch the log, from one that rewrote it.
        writeBytes(home.file(QStringLiteral("error.log")), "earlier log");

        ScriptedUi ui;
        for (Answer a : answers) ui.answer(a);
        // A nullopt input plays the user pressing Cancel, which differs from an empty text that
        // was confirmed.
        for (const QString& i : inputs)
            ui.input(i == QLatin1String("-") ? std::nullopt : std::optional<QString>(i));
        FileLoad();

        QStringList shown;
        int box = 0, prompt = 0;
        // Boxes and prompts are recorded in separate lists, so each has its own counter. value()
        // gives an empty default past the end, and a box that never came thus fails a comparison
        // instead of breaking the run.
        for (const QString& t : titles) {
            if (t == QLatin1String("input")) {
                QCOMPARE(ui.inputPrompts.value(prompt++),
                         QStringLiteral("Enter Firmware Version for this DAT file in format mnn "
                                        "where m is major version and nn is minor version (e.g., "
                                        "528)"));
            } else {
                shown << ui.boxes.value(box++).request.title;
            }
        }
        // The filter drops the "input" marks, since "shown" holds box titles alone.
        QCOMPARE(shown, titles.filter(QStringLiteral("VERSION")));
        QCOMPARE(ui.boxes.size(), box); // nothing else: every other value is valid
        QCOMPARE(ui.inputPrompts.size(), prompt);
        // An answer left over would mean that a question the row expects was never asked.
        QVERIFY(ui.allAnswersUsed());
        QCOMPARE(M.DatFileLoaded, loaded);
        QCOMPARE(M.FirmwareVersion, version);
        // Read again from disk, because the load itself writes accepted answers into the file.
        const IniDocument after = IniDocument::parse(readBytes(file));
        QCOMPARE(after.contains(QStringLiteral("Version"), QStringLiteral("FirmwareVersion")),
                 inFile != QLatin1String("-"));
        if (inFile != QLatin1String("-"))
            QCOMPARE(after.read(QStringLiteral("Version"), QStringLiteral("FirmwareVersion")),
                     inFile);
        QCOMPARE(after.read(QStringLiteral("Version"), QStringLiteral("KVXVersion")), kvxVersion);
        if (!loaded) { // abandoned: empty model, the old log untouched
            QCOMPARE(M.HangTime1[1], QString());
            QCOMPARE(logText(), QStringLiteral("earlier log"));
        }
    }

    // Checks the full wording of the version boxes over two loads, first with a version that
    // differs and then with an empty one. versionQuestions covers their order by title.
    void versionBoxTexts() {
        ScriptedUi ui;
        // Yes goes on to the second box. The No there leaves the file as it is.
        ui.answers({Answer::Yes, Answer::No});
        IniDocument doc = IniDocument::parse(valid);
        doc.write(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"),
                  QStringLiteral("528"));
        place(QStringLiteral("texts.dat"), doc.toBytes());
        FileLoad();
        QCOMPARE(ui.boxes.size(), 2);
        const MessageBoxRequest& differ = ui.boxes[0].request;
        QCOMPARE(differ.text,
                 QStringLiteral("This version of KVX is for use with Firmware version 70xx\r\n"
                                "This DAT file is for Firmware version 528\r\n\r\n"
                                "This version of the KVX is NOT consistent with the Firmware "
                                "version of the DAT file\r\nEditing the DAT file with this version "
                                "of the KVX could create errors in your data\r\n\r\n"
                                "Do you wish to continue editing this DAT file?"));
        QCOMPARE(differ.icon, Icon::Critical);
        QCOMPARE(differ.buttons, Buttons::YesNo);
        QCOMPARE(differ.defaultButton, 2);
        QCOMPARE(ui.boxes[1].request.text,
                 QStringLiteral("Do you wish to have KVX overwrite the Version settings in your "
                                "loaded dat file (this will prevent this error from occuring when "
                                "you open this dat file in the future)?"));
        QCOMPARE(ui.boxes[1].request.defaultButton, 2);

        // Takes over the boxes from here while the first one is still in scope, so the counts
        // below begin at zero for the second load.
        ScriptedUi ui2;
        ui2.answer(Answer::No);
        // Stores an empty value in place of 528. The key remains, and the load still asks as if
        // there were no version.
        doc.write(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"), QString());
        place(QStringLiteral("texts.dat"), doc.toBytes());
        FileLoad();
        QCOMPARE(ui2.boxes.size(), 2);
        QCOMPARE(ui2.boxes[0].request.text,
                 QStringLiteral("This DAT file does not have a Firmware version\r\n\r\nWould you "
                                "like to enter the version manually now?"));
        QCOMPARE(ui2.boxes[0].request.icon, Icon::Question);
        QCOMPARE(ui2.boxes[1].request.text,
                 QStringLiteral("Editing a DAT file for one version of the firmware with KVX for "
                                "a different version can create errors in your data\r\n\r\nThis "
                                "KVX is for Firmware version: 70xx"));
        QCOMPARE(ui2.boxes[1].request.icon, Icon::Critical);
    }

    // The two options differ on unusable values. HasRTC leads to a question whose answer is stored
    // in the file; DVRWrite quietly becomes false and leaves neither menu entry ticked.
    void options_data() {
        QTest::addColumn<QString>("hasRTC"); // "-" for no key
        QTest::addColumn<QString>("dvrWrite");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("rtc");
        QTest::addColumn<QString>("rtcInFile");
        QTest::addColumn<bool>("dvr");
        QTest::addColumn<int>("dvrTick"); // -1 neither, 0 no-write, 1 write

        QTest::newRow("0, DVR 1") << "0"
                                  << "1" << false << false << false << "0" << true << 1;
        QTest::newRow("1, DVR 0") << "1"
                                  << "0" << false << false << true << "1" << false << 0;
        // Words are not accepted: "yes" counts as no answer and brings the question, just as a
        // missing key does.
        QTest::newRow("yes asks, Yes") << "yes"
                                       << "x" << true << true << true << "1" << false << -1;
        QTest::newRow("missing asks, No") << "-"
                                          << "-" << true << false << false << "0" << false << -1;
        // Blanks around the value do not matter to either option, so nothing is asked.
        QTest::newRow("blank-padded 1") << " 1 "
                                        << " 1 " << false << false << true << " 1 " << true << 1;
    }
    // Loads a database with the row's two option keys and checks the flags, the menu ticks and
    // what was stored.
    void options() {
        QFETCH(QString, hasRTC);
        QFETCH(QString, dvrWrite);
        QFETCH(bool, asked);
        QFETCH(bool, answerYes);
        QFETCH(bool, rtc);
        QFETCH(QString, rtcInFile);
        QFETCH(bool, dvr);
        QFETCH(int, dvrTick);

        IniDocument doc = IniDocument::parse(valid);
        const QString v = QStringLiteral("Version");
        for (const auto& [key, value] : {std::pair{QStringLiteral("HasRTC"), hasRTC},
                                         std::pair{QStringLiteral("DVRWrite"), dvrWrite}}) {
            if (value == QLatin1String("-"))
                doc.remove(v, key);
            else
                doc.write(v, key, value);
        }
        const QString file = place(QStringLiteral("options.dat"), doc.toBytes());
        ScriptedUi ui;
        RecordingMenus menus;
        // Queued for rows that ask nothing as well, so answers may be left over. That is why this
        // test does not check that all were used.
        ui.answer(answerYes ? Answer::Yes : Answer::No);
        ui.answer(Answer::No); // a report, if any
        // Each flag starts at the opposite of the expected result, so a load that does not set it
        // fails.
        M.DVRWrite = !dvr;     // the file decides
        M.HasRTC = !rtc;
        FileLoad();

        QVERIFY(M.DatFileLoaded);
        // The beep belongs to the RTC question, so a row that does not ask must stay silent.
        QCOMPARE(ui.beeps, asked ? 1 : 0);
        QCOMPARE(ui.titles().contains(QStringLiteral("RTC Installed?")), asked);
        if (asked)
            QCOMPARE(ui.boxes[0].request.text,
                     QStringLiteral("Is this file for a controller with an RTC installed?"));
        QCOMPARE(M.HasRTC, rtc);
        QCOMPARE(menus.rtc, std::optional<bool>(rtc));
        // Reading gives the value without its blanks, so " 1 " in the row is compared as "1".
        QCOMPARE(IniDocument::parse(readBytes(file)).read(v, QStringLiteral("HasRTC")),
                 rtcInFile.trimmed());
        QCOMPARE(M.DVRWrite, dvr);
        // Maps the number to the optional: -1 to nullopt, 0 to false and 1 to true. RecordingMenus
        // starts at nullopt, so this cannot tell a tick cleared by the load from one that was
        // never set.
        QCOMPARE(menus.dvr, dvrTick < 0 ? std::nullopt : std::optional<bool>(dvrTick == 1));
        QVERIFY(menus.rtcEnabled && menus.dvrEnabled);
    }

    void errorLogAndReport_data() {
        QTest::addColumn<bool>("download");
        QTest::newRow("load") << false;
        QTest::newRow("download") << true;
    }
    // Checks one error and one warning in the same load, through the log, the report box and the
    // viewer. The two rows differ in a single header line, the one that names a load or a
    // download.
    void errorLogAndReport() {
        QFETCH(bool, download);
        ManualClock clock;
        ScriptedUi ui;
        ui.answer(Answer::Yes);
        M.DownloadMode = download;
        // 300 is refused for the timer and replaced by 50, which is an error. The frequency has
        // six digits where seven are needed, so it is padded in front to 0465201, which is just a
        // warning.
        const QString file = placeChanged({QStringLiteral("Timers|HangTime1(2)=300"),
                                           QStringLiteral("Remote|FreqString(3)=465201")});
        FileLoad();

        QVERIFY(M.DatFileLoaded);
        // Both flags are down again once FileLoad returns, although this load had findings. The
        // log and the report box are what show them afterwards.
        QVERIFY(!M.ErrorFound && !M.WarningFound);
        QCOMPARE(
            logText(),
            header(file, download) +
                Entry(QStringLiteral("Timers: Port 2: Hang Timer 1 not valid -- DAT item: "
                                     "HangTime1(2)\r\nValue received was '300'\r\nDefaulted "
                                     "to 50")) +
                Entry(QStringLiteral("Logic Alarms/R Base: Remote Base Memories: Memory Number "
                                     "3: Frequency less than required number of digits -- "
                                     "DAT item: FreqString(3)\r\nValue received is "
                                     "'465201'\r\nValue has been padded to 0465201"),
                      true));
        QCOMPARE(ui.titles(), QStringList{QStringLiteral("DAT File Errors")});
        const MessageBoxRequest& report = ui.boxes[0].request;
        QCOMPARE(report.icon, Icon::Exclamation);
        QCOMPARE(report.buttons, Buttons::YesNo);
        QCOMPARE(report.text,
                 QStringLiteral(
                     "There were errors and/or warnings in your dat file and default values have "
                     "been assigned.\r\n\r\nRESAVE YOUR DAT FILE IN ORDER TO UPDATE IT WITH THOSE "
                     "CHANGES AND THEN DO A COMPLETE UPLOAD TO PROGRAM CONTROLLER WITH THOSE "
                     "CHANGES\r\n\r\nThe error log is located at \r\n") +
                     M.ErrorLogPath +
                     QStringLiteral(
                         "\r\n\r\nDo you want to view the error log now?\r\n  YES to view error "
                         "log\r\n  NO to bypass viewing for now\r\n  (you can always view it "
                         "later by clicking File|View Error Log\r\n   or by opening it with "
                         "Notepad or some other text editor)"));
        // Answering Yes hands the log's own path to the viewer, once.
        QCOMPARE(ui.viewed, QStringList{M.ErrorLogPath});
        // The defaults stay in memory; the file keeps its values until a save.
        QCOMPARE(M.HangTime1[2], QStringLiteral("50"));
        QCOMPARE(IniDocument::parse(readBytes(file))
                     .read(QStringLiteral("Timers"), QStringLiteral("HangTime1(2)")),
                 QStringLiteral("300"));
    }

    void warningsAloneBringTheReportAndNoSkipsTheViewer() {
        ScriptedUi ui;
        ui.answer(Answer::No);
        // Memory 15 may be left unset and is so in the valid database. Giving it a frequency while
        // the other three values stay NONE makes it partly set, which is logged as a warning and
        // changes no value.
        placeChanged({QStringLiteral("Remote|FreqString(15)=1465202")});
        FileLoad();
        QCOMPARE(ui.titles(), QStringList{QStringLiteral("DAT File Errors")});
        QVERIFY(ui.viewed.isEmpty());
        QVERIFY(logText().contains(QStringLiteral("WARNING ONLY\r\nLogic Alarms/R Base: Memory "
                                                  "Number 15\r\n")));
    }

    // When the viewer cannot be started, a second box names the log's path, so that the user can
    // still find it.
    void viewerThatFailsIsReported() {
        ScriptedUi ui;
        ui.viewerWorks = false;
        ui.answer(Answer::Yes);
        placeChanged({QStringLiteral("Timers|FanTime=x")});
        FileLoad();
        QCOMPARE(ui.boxes.size(), 2);
        QVERIFY(ui.boxes[1].request.text.contains(M.ErrorLogPath));
    }

    // Follows the whole chain of boxes for a database that does not exist. Nothing in it stops the
    // load, which ends with a full set of defaults.
    void missingFileLoadsEveryDefault() {
        ScriptedUi ui;
        // One answer for each of the nine titles below, in the same order: No to entering a
        // version, Yes to the RTC question, OK to the boxes that inform, and No to viewing the
        // log.
        ui.answers({Answer::No, Answer::OK, Answer::Yes, Answer::OK, Answer::OK, Answer::OK,
                    Answer::OK, Answer::OK, Answer::No});
        // The null array makes place() remove the file and write none.
        const QString file = place(QStringLiteral("nothing.dat"), QByteArray());
        FileLoad();
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(ui.titles(),
                 QStringList({"VERSION DIFFERENCE", "VERSION DIFFERENCE", "RTC Installed?",
                              "INVALID UNLOCK CODE", "INVALID UNLOCK CODE", "INVALID UNLOCK CODE",
                              "INVALID LOCK CODE", "INVALID TERMINATOR CODE", "DAT File Errors"}));
        QVERIFY(M.HasRTC);
        QCOMPARE(M.HangTime1[3], QStringLiteral("50"));
        QCOMPARE(M.IDSpeakTime[1], QStringLiteral("600"));
        // The default depends on the memory number: number 1 gets a real frequency, while number
        // 40 is left unset as NONE.
        QCOMPARE(M.FreqString[1], QStringLiteral("1465202"));
        QCOMPARE(M.FreqString[40], QStringLiteral("NONE"));
        QCOMPARE(M.DVRSeconds[64], QStringLiteral("0"));
        // The file was missing before the load, so the stored RTC answer is what brings it into
        // being.
        QCOMPARE(IniDocument::parse(readBytes(file))
                     .read(QStringLiteral("Version"), QStringLiteral("HasRTC")),
                 QStringLiteral("1"));
    }

    // Every key of a missing Timers section gets its default and an entry of its own.
    void sectionMissingDefaultsEveryKey() {
        ScriptedUi ui;
        IniDocument doc = IniDocument::parse(valid);
        int removed = 0;
        // The keys come from the program's own table, so a timer added there is removed and
        // counted without a change here. The list of expected defaults below is written by hand.
        for (const KeyElement& e : KeysInWriteOrder(true))
            if (qstrcmp(e.key->section, "Timers") == 0) {
                doc.remove(QStringLiteral("Timers"), e.keyName());
                ++removed;
            }
        place(QStringLiteral("notimers.dat"), doc.toBytes());
        FileLoad();
        // One sample for each timer, with the port number varied from 1 to 3 so that the defaults
        // are not checked on the first port alone.
        const QStringList expected = {
            "HangTime1(1)=50",       "HangTime2(2)=50",       "HangTime3(3)=50",
            "TimeOut(1)=180",        "TOTReset(2)=0",         "TOTResetTimer(3)=10",
            "IIDTime(1)=10",         "PIDTime(2)=10",         "InActiveTime(3)=20",
            "InActivityMacro(1)=90", "DTMFTime(2)=7",         "CTCSSTime(3)=50",
            "KerchunkTime(1)=1000",  "KerchunkTimeout(2)=60", "AnnounceTime(3)=0",
            "IDSpeakTime(1)=600",    "AuxTime(2)=50",         "FanTime=1",
            "FanSelect=0",           "XmtDelay=1000",         "TimeoutLink=0"};
        for (const QString& e : expected)
            QCOMPARE(Setting(e.section(u'=', 0, 0)), e.section(u'=', 1));
        // One entry for each key: the port timers of each port, the aux timers, the single keys.
        QCOMPARE(logText().count(QStringLiteral("DAT item: ")), removed);
        // Checks one entry in full, with the empty value that a missing key is logged with. The
        // single quote before 50 is part of the log's wording.
        QVERIFY(logText().contains(Entry(QStringLiteral(
            "Timers: public: Aux Audio Timers 3 not valid -- DAT item: AuxTime(3)\r\nValue "
            "received was ''\r\nDefaulted to '50"))));
    }

    // Each row changes keys of the valid database and names the values and log entries that must
    // result. A row without entries states that the loader adjusts or accepts the value in
    // silence.
    void keyChecks_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("expected"); // "Setting(i)=value"
        QTest::addColumn<QStringList>("entries");  // every finding, in order; "!" marks a warning

        // Leaving out the entries makes the row demand an empty log and no box at all.
        const auto row = [](const char* name, QStringList changes, QStringList expected,
                            QStringList entries = {}) {
            QTest::newRow(name) << changes << expected << entries;
        };
        // Macro numbers are held with two digits, so 7 becomes 07 without an entry.
        row("macro number written with two digits", {"Timers|InActivityMacro(1)=7"},
            {"InActivityMacro(1)=07"});
        row("macro number 0 defaulted", {"Timers|InActivityMacro(1)=0"}, {"InActivityMacro(1)=90"},
            {"Timers: Port 1: Inactivity Timer Macro not valid -- DAT item: InActivityMacro(1)\r\n"
             "Value received was '0'\r\nDefaulted to 90"});
        // The limit follows from another key: a pending ID time of 10 minutes allows 10 * 60 = 600
        // seconds, so 700 is cut to 600.
        row("speech time above the pending ID time",
            {"Timers|IDSpeakTime(1)=700", "Timers|PIDTime(1)=10"}, {"IDSpeakTime(1)=600"},
            {"Timers: Port 1: Pending ID Speech Timer not valid -- DAT item: IDSpeakTime(1)\r\n"
             "Value received was '700'\r\nDefaulted to value of Pending ID Timer (in SECONDS) = "
             "600"});
        // The pending ID time is checked first. 999 is replaced by 10, and the speech time is then
        // measured against that 10, not against the 999 of the file, which gives 600 and two
        // entries in this order.
        row("speech time after a defaulted pending ID time",
            {"Timers|IDSpeakTime(2)=700", "Timers|PIDTime(2)=999"},
            {"PIDTime(2)=10", "IDSpeakTime(2)=600"},
            {"Timers: Port 2: Pending ID Timer not valid -- DAT item: PIDTime(2)\r\nValue "
             "received was '999'\r\nDefaulted to 10",
             "Timers: Port 2: Pending ID Speech Timer not valid -- DAT item: IDSpeakTime(2)\r\n"
             "Value received was '700'\r\nDefaulted to value of Pending ID Timer (in SECONDS) = "
             "600"});
        // A pending ID time of 0 sets no limit; taken as a product it would allow 0 seconds.
        row("speech time unlimited by pending ID 0",
            {"Timers|IDSpeakTime(1)=700", "Timers|PIDTime(1)=0"}, {"IDSpeakTime(1)=700"});
        row("tail message code", {"PortSwitches|TailMessageNum(2)=4"}, {"TailMessageNum(2)=0"},
            {"Port Switches: Port 2: Tail Message: Msg Nbr not valid -- DAT item: "
             "TailMessageNum(2)\r\nValue received is '4'\r\nValue has been defaulted to 0"});
        // The port is in the key's name and the message number in its index, as the wording of the
        // next row shows: P3MessageNum(1) is port 3, message 1.
        row("tail message macro two digits when valid", {"PortSwitches|P2MessageNum(3)=5"},
            {"P2MessageNum(3)=05"});
        row("tail message macro out of range", {"PortSwitches|P3MessageNum(1)=91"},
            {"P3MessageNum(1)=90"},
            {"Port Switches: Port 3: Tail Message: Msg Nbr: 1: Macro To Use not valid -- DAT "
             "item: P3MessageNum(1)\r\nValue received is '91'\r\nValue has been defaulted to 90"});
        // Timers are plain numbers and lose leading zeros, the reverse of macro numbers, which
        // gain one.
        row("aux timer plain", {"Timers|AuxTime(2)=007"}, {"AuxTime(2)=7"});
        row("aux timer default quoted on one side", {"Timers|AuxTime(2)=x"}, {"AuxTime(2)=50"},
            {"Timers: public: Aux Audio Timers 2 not valid -- DAT item: AuxTime(2)\r\nValue "
             "received was 'x'\r\nDefaulted to '50"});
        // The findings follow the loader's order and wording, which name Timers although both keys
        // are stored in the Alarms section. The macro is merely padded and logs nothing.
        row("general timer macro", {"Alarms|GeneralTimerMacro(6)=3", "Alarms|GeneralTimer(1)=-1"},
            {"GeneralTimerMacro(6)=03", "GeneralTimer(1)=0"},
            {"Timers: public: General Timers: Timer 1 not valid -- DAT item: GeneralTimer(1)\r\n"
             "Value received was '-1'\r\nDefaulted to 0"});
        // The same 0 that is logged for the inactivity macro becomes 90 here without an entry.
        row("alarm macro 0 silently 90", {"Alarms|AlarmLowMacroNum(2)=0"},
            {"AlarmLowMacroNum(2)=90"});
        row("alarm enable", {"PortSwitches|Alarm(4)=2"}, {"Alarm(4)=1"},
            {"LgcAlrms/RBase/AuxAudio: Logic Alarm Setup not valid -- DAT item: Alarm(4)\r\n"
             "Value received is '2'\r\nValue has been defaulted to 1"});
        // Both 0A and the 254 of the next row reach the model as 99, without an entry.
        row("every hour read back", {"Scheduler|Hours(5)=0A"}, {"Hours(5)=99"});
        row("254 is every hour", {"Scheduler|Hours(5)=254"}, {"Hours(5)=99"});
        row("hour with two digits", {"Scheduler|Hours(5)=07"}, {"Hours(5)=07"});
        // Hours must have two digits in the file: 07 is kept, but 7 is refused and becomes 25.
        // Minutes are treated more mildly, as the next row shows, where 7 is padded to 07.
        row("hour with one digit", {"Scheduler|Hours(5)=7"}, {"Hours(5)=25"},
            {"Scheduler/Clock: Scheduler: Setpoint 5: Start Hours not valid -- DAT item: "
             "Hours(5)\r\nValue received is '7'\r\nValue has been defaulted to 25"});
        row("minutes two digits", {"Scheduler|Minutes(5)=7"}, {"Minutes(5)=07"});
        // No equals sign, so the keys are removed. Missing values get their defaults here without
        // an entry.
        row("missing week and monthly", {"Scheduler|Week(20)", "Scheduler|Monthly(20)"},
            {"Week(20)=1", "Monthly(20)=0"});
        row("clock correction A5", {"Scheduler|ClockCorrection=A5"}, {"ClockCorrection=A5"});
        // The letter is made upper case and the zero after it dropped, so a05 and A5 end as the
        // same value.
        row("clock correction a05", {"Scheduler|ClockCorrection=a05"}, {"ClockCorrection=A5"});
        row("clock correction 05", {"Scheduler|ClockCorrection=05"}, {"ClockCorrection=5"});
        row("clock correction A75", {"Scheduler|ClockCorrection=A75"}, {"ClockCorrection=0"},
            {"Scheduler/Clock: Real Time Clock: Clock Correction not valid -- DAT item: "
             "ClockCorrection\r\nValue received is 'A75'\r\nValue has been defaulted to 0"});
        // A leading minus is held as the letter A, so -120 becomes A120.
        row("meter set point with minus", {"Analog|MeterSetPoint(1)=-120"},
            {"MeterSetPoint(1)=A120"});
        // The value is made upper case before it is checked, so the log shows 'X' although the
        // file holds x.
        row("meter set point wording", {"Analog|MeterSetPoint(2)=x"}, {"MeterSetPoint(2)=0"},
            {"Analog: Reference / Meter Alarms: Alarm Number: 2: Trip Value is not valid -- DAT "
             "item: MeterSetPoint(2)\r\nValue received is 'X'\r\nValue has been defaulted to 0"});
        // Two settings change together without an entry: the meter number goes from 0 to 1, and
        // the alarm type is set to 0 so that the alarm does not act on a meter nobody chose.
        row("meter number 0 disables the alarm",
            {"Analog|MeterAlarmType(3)=2", "Analog|MeterNum(3)=0"},
            {"MeterNum(3)=1", "MeterAlarmType(3)=0"});
        row("analog long values", {"Analog|RealHigh(8)=32768"}, {"RealHigh(8)=0"},
            {"Analog: Ch 8: Actual High Value not valid -- DAT item: RealHigh(8)\r\nValue "
             "received is '32768'\r\nValue has been defaulted to 0"});
        // A high memory with nothing set is a normal state, so all four values become NONE without
        // a warning.
        row("missing memory 15 unset",
            {"Remote|FreqString(15)", "Remote|CTCSS(15)", "Remote|CTCSSMode(15)",
             "Remote|RadioMode(15)"},
            {"FreqString(15)=NONE", "CTCSS(15)=NONE", "CTCSSMode(15)=NONE", "RadioMode(15)=NONE"});
        // The frequency is kept and nothing is defaulted. The entry is a warning that lists all
        // four values, because a partly set memory is not uploaded.
        row("memory 15 with a frequency only",
            {"Remote|FreqString(15)=1465202", "Remote|CTCSS(15)", "Remote|CTCSSMode(15)",
             "Remote|RadioMode(15)"},
            {"FreqString(15)=1465202", "CTCSS(15)=NONE"},
            {"!Logic Alarms/R Base: Memory Number 15\r\nSome of the parameters for the Remote "
             "Base Memory have been entered and some have not been entered (value of "
             "'NONE')\r\n  FreqString = '1465202'\r\n  CTCSS = 'NONE'\r\n  CTCSS Mode = "
             "'NONE'\r\n  Radio Mode = 'NONE'\r\nThis Remote Base Memory will not be uploaded to "
             "the controller as is"});
        // A frequency whose offset is not chosen yet keeps "NONE" in the offset's place, and
        // only where a memory may be partly set.
        row("memory 15 with a frequency but no offset",
            {"Remote|FreqString(15)=146520NONE", "Remote|CTCSS(15)=10", "Remote|CTCSSMode(15)=1",
             "Remote|RadioMode(15)=4"},
            {"FreqString(15)=146520NONE", "CTCSS(15)=10"},
            {"!Logic Alarms/R Base: Memory Number 15\r\nSome of the parameters for the Remote "
             "Base Memory have been entered and some have not been entered (value of "
             "'NONE')\r\n  FreqString = '146520NONE'\r\n  CTCSS = '10'\r\n  CTCSS Mode = "
             "'1'\r\n  Radio Mode = '4'\r\nThis Remote Base Memory will not be uploaded to "
             "the controller as is"});
        // The text accepted for memory 15 is an error for memory 5, which may not be partly set.
        // The whole value is replaced, not just its offset.
        row("memory 5 with a frequency but no offset", {"Remote|FreqString(5)=146520NONE"},
            {"FreqString(5)=1465202"},
            {"Logic Alarms/R Base: Remote Base Memories: Memory Number 5: Frequency not valid -- "
             "DAT item: FreqString(5)\r\nValue received is '146520NONE'\r\nValue has been "
             "defaulted to 1465202"});
        // The blank is dropped before the check, which is why the log shows '146.5202', but the
        // point is refused. The result has the same digits just because the default happens to be
        // 1465202.
        row("frequency with point and blank", {"Remote|FreqString(1)=146.520 2"},
            {"FreqString(1)=1465202"},
            {"Logic Alarms/R Base: Remote Base Memories: Memory Number 1: Frequency not valid -- "
             "DAT item: FreqString(1)\r\nValue received is '146.5202'\r\nValue has been "
             "defaulted to 1465202"});
        // The last of the seven digits is the offset. The 4 is not valid and is replaced by 2, and
        // the entry speaks of the offset alone.
        row("frequency offset 4", {"Remote|FreqString(2)=1465204"}, {"FreqString(2)=1465202"},
            {"Logic Alarms/R Base: Remote Base Memories: Memory Number 2: Offset not valid -- "
             "DAT item: FreqString(2)\r\nValue received is '4'\r\nValue has been defaulted to 2"});
        row("CTCSS padded", {"Remote|CTCSS(4)=5"}, {"CTCSS(4)=05"});
        row("radio mode 0 is 4", {"Remote|RadioMode(4)=0"}, {"RadioMode(4)=4"});
        // This key depends on the radio type: with type 3 it is checked and kept, while with type
        // 1, two rows down, it is set to 0 without an entry.
        row("Yaesu type of a Yaesu", {"Remote|RadioType=3", "Remote|YaesuType=3"}, {"YaesuType=3"});
        row("Yaesu type 07", {"Remote|RadioType=3", "Remote|YaesuType=07"}, {"YaesuType=1"},
            {"Logic Alarms/R Base: Remote Base Setup: Yaesu Type not valid -- DAT item: "
             "YaesuType\r\nValue received is '07'\r\nValue has been defaulted to 1"});
        row("no Yaesu type for another radio", {"Remote|RadioType=1", "Remote|YaesuType=3"},
            {"YaesuType=0"});
        row("remote base prefix upper-cased", {"Remote|RemoteBasePrefix=a7b"},
            {"RemoteBasePrefix=A7B"});
        row("speech override 208", {"PortSwitches|SpeechOverride(2)=208"}, {"SpeechOverride(2)=1"});
        // Three flags in one load: two are invalid and become 1 with an entry each, in port switch
        // order, while the valid 0 is kept and shows that the default is not forced on good
        // values.
        row("port switch flags",
            {"PortSwitches|DTMFMute(1)=5", "PortSwitches|SpeechIDOverride(3)=x",
             "PortSwitches|DTMFNeedPL(1)=0"},
            {"DTMFMute(1)=1", "SpeechIDOverride(3)=1", "DTMFNeedPL(1)=0"},
            {"Port Switches: Port 1: DTMF Mute not valid -- DAT item: DTMFMute(1)\r\nValue "
             "received is '5'\r\nValue has been defaulted to 1",
             "Port Switches: Port 3: Speech ID Override not valid -- DAT item: "
             "SpeechIDOverride(3)\r\nValue received is 'x'\r\nValue has been defaulted to 1"});
        // The trailing equals sign stores an empty value, which is logged here. The two blanks
        // before "Port" are part of the wording.
        row("ID start select wording", {"PortSwitches|IDStartSelect(2)="}, {"IDStartSelect(2)=0"},
            {"Port Switches: ID Start Select:  Port 2 not valid -- DAT item: IDStartSelect(2)\r\n"
             "Value received is ''\r\nValue has been defaulted to 0"});
        row("DVR seconds missing", {"DVR|DVRSeconds(10)"}, {"DVRSeconds(10)=0"});
    }
    // Runs one row: places the changed database, loads it and compares the settings named in the
    // row and the whole log.
    void keyChecks() {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, entries);
        ScriptedUi ui;
        // For the report box, which appears just in rows with findings; the others leave the
        // answer unused.
        ui.answer(Answer::No);
        placeChanged(changes);
        FileLoad();
        QVERIFY(M.DatFileLoaded);
        for (const QString& e : expected)
            QCOMPARE(Setting(e.section(u'=', 0, 0)), e.section(u'=', 1));
        QString findings;
        for (const QString& e : entries)
            findings += e.startsWith(u'!') ? Entry(e.mid(1), true) : Entry(e);
        // The header is cut off by its length, so the clock need not be fixed. The rest is
        // compared whole, so a missing, additional or reordered finding fails the row.
        QCOMPARE(logText().mid(header(M.DatFileName).size()), findings);
        // The report is the one box allowed. A row that touched the version or RTC keys would
        // bring others and fail here.
        QCOMPARE(ui.boxes.size(), entries.isEmpty() ? 0 : 1);
    }

    // A database the program may read but not write: every answer the load writes back holds
    // for the session, one box says so, the load completes and saving fails as it always does.
    void unwritableDatabaseStillLoads_data() {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("hasRTC");
        const QString notUpdated = QStringLiteral("DAT File Not Updated");
        const QString versionTitle = QStringLiteral("VERSION DIFFERENCE");
        const QString rtcTitle = QStringLiteral("RTC Installed?");
        QTest::newRow("RTC answer")
            << QStringList{"Version|HasRTC"} << QList<Answer>{Answer::Yes, Answer::OK} << QString()
            << QStringList{rtcTitle, notUpdated} << "702" << true;
        // Two answers cannot be stored here, but the box about it comes after the first alone. The
        // RTC question follows without a second notice.
        QTest::newRow("typed version, then RTC answer: one box")
            << QStringList{"Version|FirmwareVersion", "Version|HasRTC"}
            << QList<Answer>{Answer::Yes, Answer::OK, Answer::No} << "7.02"
            << QStringList{versionTitle, notUpdated, rtcTitle} << "702" << false;
        // The session works with 701 while the file goes on saying 528.
        QTest::newRow("version overwritten")
            << QStringList{"Version|FirmwareVersion=528"}
            << QList<Answer>{Answer::Yes, Answer::Yes, Answer::OK} << QString()
            << QStringList{versionTitle, versionTitle, notUpdated} << "701" << true;
    }
    // Loads a database that can be read but not changed, checks that the answers hold in memory,
    // then tries to save and checks that the file keeps its bytes.
    void unwritableDatabaseStillLoads() {
        QFETCH(QStringList, changes);
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        QFETCH(QString, version);
        QFETCH(bool, hasRTC);
        // A folder of its own can be closed to writing while the test folder stays open for
        // error.log.
        const QString folder = home.file(QStringLiteral("read-only"));
        QVERIFY(QDir().mkpath(folder));
        IniDocument doc = IniDocument::parse(valid);
        Apply(doc, changes);
        const QString file = place(QStringLiteral("read-only/fixed.dat"), doc.toBytes());
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        QVERIFY(ReadOnlyFiles::openToOthers(folder, false));
        QVERIFY(ReadOnlyFiles::openToOthers(home.path(), true)); // error.log is written there
        // A log left by an earlier test belongs to the user who runs the tests and might refuse
        // the plain user this load runs as.
        QFile::remove(home.file(QStringLiteral("error.log")));
        ScriptedUi ui;
        CountingProgramEnd end;
        {
            // Permission bits do not stop root, so this makes them count for as long as the block
            // lasts. All files must be in place before it.
            ReadOnlyFiles readOnly;
            QVERIFY(readOnly.permissionsApply());
            for (Answer a : answers) ui.answer(a);
            if (!typed.isNull()) ui.input(typed);
            FileLoad();
            QVERIFY(M.DatFileLoaded);
            QCOMPARE(end.ends, 0);
            QCOMPARE(ui.titles(), titles);
            QCOMPARE(ui.boxes[titles.indexOf(QStringLiteral("DAT File Not Updated"))].request.text,
                     QStringLiteral("The dat file could not be updated:\r\n") + file +
                         QStringLiteral("\r\n\r\nYour answers hold for this session only; they "
                                        "are not stored in the file.\r\n\r\nSaving to this "
                                        "file will fail until it can be written (it may be "
                                        "read-only, or its folder may not allow writing)."));
            QCOMPARE(M.FirmwareVersion, version);
            QCOMPARE(M.HasRTC, hasRTC);
            QCOMPARE(readBytes(file), doc.toBytes());

            // A new script for the save, so that its one box is not mixed with those of the load.
            ScriptedUi save;
            QCOMPARE(FileWrite(), Failure);
            QCOMPARE(save.titles(), QStringList{QStringLiteral("Database Not Saved")});
            QVERIFY(save.boxes[0].request.text.endsWith(
                QStringLiteral("\r\n\r\nIt is read-only: its owner may not write it, and KVX "
                               "leaves such a file as it is.\r\n\r\nThe file on disk was not "
                               "changed.")));
            QVERIFY(!M.DataSaved);
            QCOMPARE(readBytes(file), doc.toBytes());
        }
        // After the block, when the original user is back, the test folder is closed to others
        // again for the tests that follow.
        QVERIFY(QFile::setPermissions(
            home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // An error.log the program may not write: the load goes through, one "File Write Error"
    // box says that error.log could not be written and why, and the last log is left as it
    // was. A log or a folder made read-only is refused whoever runs the program; a folder the
    // program may not write (another user's) with the system's reason (root is lowered to a
    // plain user for that row).
    void logThatCannotBeWrittenIsSaidAndTheLoadStands_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("logMode");
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<QString>("reason"); // %1: the folder
        QTest::newRow("another user's folder")
            << 0755 << 0604 << true << QStringLiteral("Permission denied");
        QTest::newRow("error.log 0444")
            << 0700 << 0444 << false
            << QStringLiteral("It is read-only: its owner may not write it, and KVX leaves such "
                              "a file as it is.");
        // The log itself could be written here, with mode 0644; it is the folder's mode that makes
        // the write refused.
        QTest::newRow("folder 0555")
            << 0555 << 0644 << false
            << QStringLiteral("Its folder %1 is read-only: its owner may not write in it, and "
                              "KVX leaves such a folder as it is.");
    }
    // Compares with runtimeFailureEndsTheProgram: a log that exists but may not be written costs
    // one box, and the load still completes without a request to end the program.
    void logThatCannotBeWrittenIsSaidAndTheLoadStands() {
        QFETCH(int, folderMode);
        QFETCH(int, logMode);
        QFETCH(bool, otherUser);
        QFETCH(QString, reason);
        // A plain user cannot create a folder that belongs to somebody else, so this row is
        // skipped unless root runs it.
        if (otherUser && ::geteuid() != 0)
            QSKIP("A folder of another user needs root to make; as a plain user every folder the "
                  "test makes is its own.");
        ManualClock clock;
        // An invalid fan time gives the load something to log and to report, so the test can see
        // that the default is applied although its entry is lost.
        const QString file =
            place(QStringLiteral("log-cannot-be-written.dat"),
                  IniDocument::parse(valid).toBytes().replace("FanTime=1", "FanTime=x"));
        // The lowered user is not the owner, so others must be able to read the database.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther));
        const QString log = home.file(QStringLiteral("error.log"));
        QFile::remove(log);
        QVERIFY(writeBytes(log, "previous load"));
        const QByteArray folder = QFile::encodeName(home.path());
        // The modes are set last, since creating the database and the log needs both to be
        // writable.
        QCOMPARE(::chmod(QFile::encodeName(log).constData(), mode_t(logMode)), 0);
        QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
        ScriptedUi ui;
        ui.answer(Answer::No); // the report of the invalid fan time: no viewer
        CountingProgramEnd end;
        {
            std::optional<ReadOnlyFiles> lowered;
            // Engaged for one row alone; the other two must be refused for the user who owns the
            // files. Leaving the block brings the original user back before the modes are
            // restored.
            if (otherUser) {
                lowered.emplace();
                QVERIFY(lowered->permissionsApply());
            }
            FileLoad();
        }
        // Restored before the checks, because a failing check returns at once and would leave the
        // folder closed for later tests.
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(end.ends, 0);
        QCOMPARE(M.FanTime, QStringLiteral("1")); // defaulted, as the log would have said
        // The log failure is told before the report box, which still appears.
        QCOMPARE(ui.titles(), (QStringList{QStringLiteral("File Write Error"),
                                           QStringLiteral("DAT File Errors")}));
        QCOMPARE(ui.boxes[0].request.text, QStringLiteral("The file could not be written:\r\n") +
                                               log + QStringLiteral("\r\n\r\n") +
                                               reason.arg(home.path()));
        QCOMPARE(readBytes(log), QByteArray("previous load"));
        QCOMPARE(::chmod(QFile::encodeName(log).constData(), 0600), 0);
    }

    // A database that is no regular file, or cannot be read at all, is refused in one box
    // before anything is asked; a pipe is never opened and error.log stays as it was.
    void unreadableDatabaseIsRefused_data() {
        // The first column selects how the test body makes the file, the second is the reason that
        // the box must give.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        const QString notRegular =
            QStringLiteral("It is a folder, a device or a pipe, not a regular file.");
        QTest::newRow("folder") << "folder" << notRegular;
        QTest::newRow("device") << "device" << notRegular;
        QTest::newRow("pipe") << "pipe" << notRegular;
        QTest::newRow("no read permission") << "unreadable"
                                            << "It could not be read; check that you may read it.";
        QTest::newRow("larger than 4 MB")
            << "large"
            << "It is larger than 4 MB, the most KVX reads from a database or kvx.ini (a "
               "database is about 30 KB).";
    }
    // Makes a file of the row's kind, loads it and checks that the load stops at one box, before
    // any question, menu change or log.
    void unreadableDatabaseIsRefused() {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        const QString log = home.file(QStringLiteral("error.log"));
        QVERIFY(writeBytes(log, "previous load"));
        QString file = home.file(QStringLiteral("refused.dat"));
        // Rows share this name, and QFile::remove does not take away a folder, so both kinds of
        // leftovers are cleared.
        QFile::remove(file);
        QDir(file).removeRecursively();
        std::unique_ptr<WatchedFifo> pipe;
        std::unique_ptr<ReadOnlyFiles> readOnly;
        if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(file));
        } else if (what == QLatin1String("device")) {
            // Reading this device never reaches an end, so a loader that did not check the kind of
            // file first would not return.
            file = QStringLiteral("/dev/zero");
        } else if (what == QLatin1String("pipe")) {
            // Opening a pipe to read can wait for a writer that never comes. The watcher counts
            // openings, so the test can require that there were none.
            pipe = std::make_unique<WatchedFifo>(file);
            QVERIFY(pipe->made());
        } else if (what == QLatin1String("large")) {
            // The padding alone is as long as the limit, so together with the database in front
            // the file is over it by the size of that database.
            place(QStringLiteral("refused.dat"), valid + QByteArray(LargestIniFile, ';'));
        } else {
            place(QStringLiteral("refused.dat"), valid);
            // Nobody may read the file now, but root would still succeed, so the load has to run
            // as the lowered user.
            QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
            QVERIFY(ReadOnlyFiles::openToOthers(home.path(), false));
            readOnly = std::make_unique<ReadOnlyFiles>();
            QVERIFY(readOnly->permissionsApply());
        }
        // Set here for all rows, because the folder, device and pipe rows do not go through
        // place().
        M.DatFileName = file;
        ScriptedUi ui;
        CountingProgramEnd end;
        RecordingMenus menus;
        FileLoad();
        // The original user must be back before the folder's permissions are set, and before a
        // failing check can leave the test early.
        readOnly.reset();
        QVERIFY(QFile::setPermissions(
            home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        QVERIFY(!M.DatFileLoaded);
        QCOMPARE(end.ends, 0);
        QCOMPARE(ui.titles(), QStringList{QStringLiteral("DAT File Not Loaded")});
        QCOMPARE(ui.boxes[0].request.icon, Icon::Exclamation);
        QCOMPARE(ui.boxes[0].request.text,
                 QStringLiteral("This file cannot be loaded as a dat file:\r\n") + file +
                     QStringLiteral("\r\n\r\n") + reason);
        // No beep and no enabled menu entry show that the load never came as far as the options.
        QCOMPARE(ui.beeps, 0);
        QVERIFY(!menus.rtcEnabled);
        QCOMPARE(readBytes(log), QByteArray("previous load"));
        if (pipe) QCOMPARE(pipe->openings(), 0);
    }

    void runtimeFailureEndsTheProgram_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("location");
        QTest::newRow("log cannot be created") << "log"
                                               << "Open Error File";
    }
    // Makes the log impossible to create and checks that the load asks for the program's end once,
    // after two boxes.
    void runtimeFailureEndsTheProgram() {
        QFETCH(QString, situation);
        QFETCH(QString, location);
        ScriptedUi ui;
        // Without it the request would reach the real program end. Here FileLoad returns after
        // asking, and the checks can run.
        CountingProgramEnd end;
        if (situation == QLatin1String("log")) {
            QFile::remove(home.file(QStringLiteral("error.log")));
            // A folder that bears the log's name cannot be opened as a file by any user, root
            // included, so no permissions are needed.
            QVERIFY(QDir(home.path()).mkpath(QStringLiteral("error.log")));
            place(QStringLiteral("fatal.dat"), valid);
        }
        FileLoad();
        // Removed right after the load and before the checks, since the folder would block the log
        // of later tests.
        QDir(home.path()).rmdir(QStringLiteral("error.log"));

        QCOMPARE(end.ends, 1);
        QVERIFY(!M.DatFileLoaded);
        // Must hold before the next line indexes the second last box.
        QCOMPARE(ui.boxes.size() >= 2, true);
        // Counted from the end: the system error with its location comes first, and the notice
        // that the program ends is the last box.
        const MessageBoxRequest& system = ui.boxes[ui.boxes.size() - 2].request;
        QCOMPARE(system.title, QLatin1String(SystemErrorTitle));
        QVERIFY2(system.text.contains(QStringLiteral("\r\nLocation = Declarations: FileLoad: ") +
                                      location + QStringLiteral("\r\n")),
                 qPrintable(system.text));
        const MessageBoxRequest& last = ui.boxes.last().request;
        QCOMPARE(last.title, QLatin1String(SystemErrorTitle));
        QCOMPARE(last.icon, Icon::Critical);
        // The message names the database, so DatFileName must still hold its path after the failed
        // load.
        QCOMPARE(last.text,
                 QStringLiteral("An error occurred while loading from dat file:\r\n\r\n") +
                     M.DatFileName +
                     QStringLiteral("\r\n\r\nTHE DATA FROM THE dat FILE IS INCOMPLETE OR "
                                    "ERRONEOUS.  DO NOT USE IT!!!\r\nThe program will now "
                                    "terminate.  Please check the dat file for errors, and the "
                                    "run the program again.\r\nIf the error continues, please "
                                    "notify Kestova and make sure you give them the information "
                                    "above."));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFileLoad)
#include "test_file_load.moc"
