// The import of Linux-made dumps, the conversion of their line ends, and what both commands do
// before they reach the controller: the guard, the unsaved-changes question, the DTMF refusal,
// the confirmation and the trap.

#include "download/dump.h"
#include "download/eram_layout.h"
#include "download/flows.h"
#include "download/flows_steps.h"
#include "download/linux_import.h"
#include "model/seams/programfolder.h"
#include "storage/ini.h"
#include "tests/download/decode_faults.h"
#include "tests/download/image_encoder.h"
#include "tests/download/line_numbering.h"
#include "tests/download/test_flows_support.h"
#include "tests/storage/read_only_files.h"
#include "tests/support/watched_fifo.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace kvx;
using namespace kvx::test;

// Runs the two menu commands, the download and the Linux import, and the line-end converter
// against scripted dialogs and a fake shell, without a controller. Each test builds a Rig first,
// because its constructor resets the global model M. The test then sets up M, the queued file
// names in shell.files and the scripted answers, and calls the command. The result is judged from
// what the run left: the boxes shown, the order of the shell's calls, the fields of M and the
// files in a temporary program folder. A function ending in _data supplies the rows for the test
// of the same name.
Q_DECLARE_METATYPE(kvx::test::LineNumbering)

namespace {

// These are entries of the fake shell's call log, not plain dialog titles: "open: " stands before
// the title. They are compared with shell.calls, so a test sees where a file dialog came relative
// to the guard, the unload and the load.
const QString MainDialog = QStringLiteral("open: Open Linux KD-900 memory download file");
const QString RtcDialog = QStringLiteral("open: Open Linux KD-900 RTC memory download file");
const QString ApDialog = QStringLiteral("open: Open Linux KD-900 AP memory download file");
const QString UnsavedTitle = QStringLiteral("UNSAVED CHANGES IN YOUR DAT FILE");
const QString DtmfTitle = QStringLiteral("Unable to download in DTMF Mode");
const QString ConfirmTitle = QStringLiteral("Confirm Download");

// The order of the members matters: answers keeps hold of ui and so is declared after it, since
// C++ builds members in the order of declaration. They are destroyed in reverse, so the program
// folder in home outlives everything declared below it.
struct Rig {
    TestHome home;
    ScriptedUi ui;
    FlowAnswers answers{ui};
    // The minute of this clock goes into the name of the database: 09:05:07 on 17 December 2026
    // gives 20261217_0905. The 7 seconds do not appear in it, and they leave room for a test to
    // move the clock by 20 seconds twice and stay in the same minute.
    ManualClock clock{QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7))};
    FakeShell shell;
    CountingProgramEnd ends;

    Rig() {
        InitProgramOnce();
        // M is global and still holds what the test before left in it, so the whole model is
        // replaced. The two version texts must be set after this assignment, which would otherwise
        // wipe them.
        M = SettingsModel{};
        M.ProgramVersion = ProgramVersionText();
        M.SupportedFirmwarePrefix = SupportedFirmwarePrefixText();
        ClearAllData();
    }
    // The name that the first run in the clock's minute gets. A second run in that minute writes
    // to a name ending in _2.dat instead, so this path goes on meaning the first database.
    QString database() const {
        return home.file(QStringLiteral("Dwnld_") + Stamp + QStringLiteral(".dat"));
    }
    // A fixture copied into the program folder, so that its .win copy lands there too.
    QString copy(const QString& fixtureName) const {
        // Just the last part of the fixture's name is kept: download/flows/linux_rtc.mem becomes
        // linux_rtc.mem directly in the program folder.
        const QString to = home.file(QFileInfo(fixtureName).fileName());
        // QFile::copy does not overwrite a file that exists, so one left from an earlier copy has
        // to go first.
        QFile::remove(to);
        QFile::copy(fixture(fixtureName), to);
        // QFile::copy takes over the permissions of its source. Without this line the copy of a
        // read-only fixture would be read-only as well.
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return to;
    }
    // Returns the full path, so that a call can stand directly in the list of files the dialogs
    // will hand out.
    QString write(const QString& name, const QByteArray& bytes) const {
        writeBytes(home.file(name), bytes);
        return home.file(name);
    }
    QStringList titles() const { return ui.titles(); }
};

// The fixture where it lies, not a copy. That is enough for a main file, which the import reads in
// place, while an option file gets a .win copy beside it and so has to be copied into the program
// folder first.
QString KnownMem() {
    return fixture(QStringLiteral("download/known.mem"));
}

// A line of an image as written plainly: its index, a comma and its byte.
QByteArray PlainLine(const QByteArray& index, const QByteArray& byte) {
    // Index 2000 and byte 12 give "2000,12". It has the signature KnownImageSpelt takes, so it can
    // be passed there as the plain spelling beside the lambdas that spell a line in other ways.
    return index + ',' + byte;
}

// The image of the known configuration with each line written by `line` (from its index,
// counted from 0, and its byte) and ended by `end`.
QByteArray KnownImageSpelt(QByteArray (*line)(const QByteArray&, const QByteArray&),
                           const QByteArray& end) {
    InitProgramOnce(); // the key codes of the macros are looked up in the tables
    SettingsModel config;
    FillKnownConfiguration(config);
    const QList<QByteArray> values = EncodeEramValues(config);
    QByteArray out;
    // Each value goes through an int and back, which leaves bare decimal digits. Blanks and
    // leading zeros in the result therefore come from `line` alone. The last line gets its end
    // like the others.
    for (qsizetype i = 0; i < values.size(); ++i)
        out += line(QByteArray::number(i), QByteArray::number(values[i].toInt())) + end;
    return out;
}

// The rows for tests that expect the same of both commands. The test picks the command from the
// flag, with true for the download.
void BothCommands() {
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("import") << false;
}

} // namespace

// Qt Test runs the private slots on one object, in the order they are declared, and calls a test
// once for each of its rows. Each call makes a Rig of its own, so rows do not depend on one
// another. The exception is plainImport_, which is kept on purpose from the first row that makes
// it.
class TestFlows : public QObject {
    Q_OBJECT
    std::unique_ptr<SettingsModel> plainImport_; // the known image imported as written plainly

private Q_SLOTS:
    void convertLinux_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("LF ends") << QByteArray("T101\nT202\n") << QByteArray("T101\r\nT202\r\n");
        QTest::newRow("CR LF ends stay")
            << QByteArray("T101\r\nT202\r\n") << QByteArray("T101\r\nT202\r\n");
        // All the cases in one text: the end of a stays, the LF after b gains a CR, the end of c
        // stays, and the empty last line, a bare LF, becomes CR LF.
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\r\n\n")
                               << QByteArray("a\r\nb\r\nc\r\n\r\n");
        // A last line without an end is given one. The empty file below is different: it has no
        // line, so nothing is added.
        QTest::newRow("last line without end") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n");
        // A CR with no LF behind it does not count as a line end here. It stays where it is and no
        // LF is put after it.
        QTest::newRow("lone CR kept") << QByteArray("a\rb\n") << QByteArray("a\rb\r\n");
        // The dumps carry raw bytes. FF and FE are not valid UTF-8, so a conversion that went
        // through decoded text could change them, while a copy byte by byte leaves them alone.
        QTest::newRow("bytes above 127")
            << QByteArray("T201\x02\xff\xfe\n") << QByteArray("T201\x02\xff\xfe\r\n");
        QTest::newRow("empty file") << QByteArray() << QByteArray();
        // The CR ends one read of the source and its LF begins the next.
        const QByteArray x(64 * 1024 - 1, 'x');
        // The x run is 65,535 bytes long, so the CR is byte 65,536, the last of a 64 KB read, and
        // the LF opens the next. A converter that looked for the CR just within the current read
        // would miss it and write CR CR LF.
        QTest::newRow("CR LF across reads")
            << x + QByteArray("\r\ny\n") << x + QByteArray("\r\ny\r\n");
    }
    void convertLinux() {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, expected);
        Rig r;
        const QString path = r.write(QStringLiteral("board.mem"), source);
        // The older copy is longer than most of the results. If the new text were written over it
        // without cutting it off, the old tail would remain and the comparison of the bytes would
        // fail.
        r.write(QStringLiteral("board.mem.win"), "an older copy that is longer than the new one");
        // The old copy can be read by other users. The OwnerOnly check further down therefore
        // shows that the new copy does not take over the mode of the file it replaces.
        QFile::setPermissions(path + QStringLiteral(".win"), QFileDevice::ReadOwner |
                                                                 QFileDevice::WriteOwner |
                                                                 QFileDevice::ReadOther);

        // The path of the copy is the sign of success. On failure the result is an empty string,
        // which the next test checks.
        QCOMPARE(convert_Linux(path), path + QStringLiteral(".win"));
        QCOMPARE(readBytes(path + QStringLiteral(".win")), expected);
        QCOMPARE(readBytes(path), source);
        QVERIFY(OwnerOnly(path + QStringLiteral(".win")));
        QVERIFY(r.ui.boxes.isEmpty());
    }

    // The expected texts begin with the error number, since the test puts "Error Number = " in
    // front of them. %1 stands for the path of the source, which is not known until the Rig has
    // made its folder.
    void convertLinuxFailure_data() {
        QTest::addColumn<bool>("sourceExists");
        QTest::addColumn<QString>("error");
        QTest::newRow("source missing") << false << QStringLiteral("53\r\nError = File not found");
        QTest::newRow("a folder where the copy goes")
            << true
            << QStringLiteral("75\r\nError = Path/File access error (%1.win is a folder, a "
                              "device or a pipe, not a regular file)");
    }
    void convertLinuxFailure() {
        QFETCH(bool, sourceExists);
        QFETCH(QString, error);
        Rig r;
        const QString path = r.home.file(QStringLiteral("rtc.mem"));
        if (sourceExists) {
            r.write(QStringLiteral("rtc.mem"), "T101\n");
            // A folder with the name of the copy blocks the write even for root, whom a read-only
            // file would not stop.
            QVERIFY(QDir(r.home.path()).mkdir(QStringLiteral("rtc.mem.win")));
        }

        QCOMPARE(convert_Linux(path), QString());
        QCOMPARE(r.titles(), QStringList{SystemTitle});
        // replace changes the string it is called on, so it works on a copy of the fetched text.
        // The box names the source twice in the second row: in the reason, with .win added, and in
        // the sentence about the conversion.
        QCOMPARE(r.ui.boxes.first().request.text,
                 QStringLiteral("Error Number = ") + QString(error).replace("%1", path) +
                     QStringLiteral("\r\nLocation = KVXMain: convert_Linux\r\n\r\n"
                                    "Error while converting file ") +
                     path +
                     QStringLiteral(" from Linux to Windows\r\n\r\n"
                                    "Please save this information for support assistance"));
        // isFile is false both when nothing is there and when a folder is there, so one check
        // serves both rows: no copy was made.
        QCOMPARE(QFileInfo(path + QStringLiteral(".win")).isFile(), false);
    }

    // Follows the whole course of an import without options. Neither option question has a
    // scripted answer, and the run goes on as for No: no option dialog is in the log and HasRTC
    // stays false.
    void importMainFileOnly() {
        Rig r;
        r.shell.files = {KnownMem()};
        mnuImportLinux_Click();

        // The order is the point: the guard comes before the dialog, and the open configuration is
        // unloaded after a file has been chosen, so that a cancelled dialog costs nothing.
        QCOMPARE(r.shell.calls,
                 (QStringList{QStringLiteral("guard"), MainDialog, QStringLiteral("unload"),
                              QStringLiteral("after load")}));
        QCOMPARE(r.shell.filters.first(),
                 QStringLiteral("Linux Memory Download (*.mem)|*.mem|All files (*.*)|*.*"));
        // The comparison stops after three boxes because those that follow come from the loading
        // of the new database, not from the import itself.
        QCOMPARE(r.titles().mid(0, 3), (QStringList{RtcTitle, Lx5Title, InfoTitle}));
        const MessageBoxRequest rtc = r.ui.boxes[0].request;
        QCOMPARE(rtc.text,
                 QStringLiteral("Do you have the RTC (Real Time Clock) Option installed?"));
        QCOMPARE(rtc.buttons, Buttons::YesNo);
        QCOMPARE(rtc.icon, Icon::Question);
        // The second button is No, so pressing Enter without reading declares no RTC option.
        QCOMPARE(rtc.defaultButton, 2);
        QCOMPARE(r.ui.boxes[1].request.text,
                 QStringLiteral("Do you have the LX5 (Autopatch) Option installed?"));
        const MessageBoxRequest info = r.ui.boxes[2].request;
        QCOMPARE(info.text,
                 QStringLiteral("Your data has been downloaded and saved to file: \r\n") +
                     r.database() +
                     QStringLiteral("\r\n\r\nwhere 20261217_0905 is the date/time of the "
                                    "download in year month day hour minute "
                                    "(yyyymmdd_hhmm) format\r\n\r\n"
                                    "The data will now be loaded into KVX"));
        QCOMPARE(info.icon, Icon::Information);
        QCOMPARE(info.buttons, Buttons::OK);
        // The import asks the controller nothing, so the loader asks for the version.
        QCOMPARE(r.titles().value(3), VersionTitle);

        // The main file is used under its own name. No .win copy is made of it, unlike the option
        // files.
        QCOMPARE(Memfile, KnownMem());
        QCOMPARE(M.DatFileName, r.database());
        QVERIFY(M.DatFileLoaded);
        QVERIFY(r.shell.loadedWhenShown);
        QVERIFY(M.DownloadMode);
        QVERIFY(!M.HasRTC);
        // Read from the file and not from M, to show that the answer to the RTC question was
        // stored in the database and will be there when it is next opened.
        QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"), r.database()),
                 QStringLiteral("0"));
        QVERIFY(OwnerOnly(r.database()));
        QCOMPARE(r.ends.ends, 0);
    }

    // What the image holds reaches the loaded model as if the configuration had been opened
    // from a database. The image holds every key of a database without the RTC option except
    // the firmware version, which an import cannot ask the controller for. Its lines may be
    // numbered from any number, in decimal or hexadecimal.
    // Its lines may end in CR LF, CR or LF.
    void importedImageLoadsAsItsConfiguration_data() {
        QTest::addColumn<LineNumbering>("numbering");
        QTest::addColumn<QByteArray>("end");
        // Each numbering is crossed with the three line ends, so that a reader that handles one
        // well and breaks on a combination is caught. The conditional expression just turns the
        // end into a name that can be printed.
        for (const auto& [name, numbering] : Numberings)
            for (const char* end : {"\r\n", "\r", "\n"})
                QTest::addRow("%s, %s", name,
                              QByteArray(end) == "\n"   ? "LF"
                              : QByteArray(end) == "\r" ? "CR"
                                                        : "CR LF")
                    << numbering << QByteArray(end);
    }
    void importedImageLoadsAsItsConfiguration() {
        QFETCH(LineNumbering, numbering);
        QFETCH(QByteArray, end);
        Rig r;
        SettingsModel config;
        FillKnownConfiguration(config);
        // The image is encoded before AsTheImageHoldsThem works on config. Swapping the two would
        // encode the adjusted configuration instead of the one that was filled in. join puts an
        // end between lines, and the last line needs its own.
        const QByteArray image = NumberedLines(EncodeEramValues(config), numbering).join(end) + end;
        AsTheImageHoldsThem(config);
        // The expected model goes through a database file and a load too, so that both sides have
        // passed the same checks and defaults of the loader.
        const SettingsModel expected =
            LoadedForm(config, r.home.file(QStringLiteral("expected.dat")));
        QVERIFY(expected.DatFileLoaded);
        // Whatever the making of the expected model left in M and among the boxes is cleared. A
        // leftover value could hide a setting the import failed to fill, and leftover boxes would
        // shift the three titles checked below.
        ClearAllData();
        r.ui.boxes.clear();

        r.shell.files = {r.write(QStringLiteral("linux.mem"), image)};
        mnuImportLinux_Click();
        QCOMPARE(r.titles().mid(0, 3), (QStringList{RtcTitle, Lx5Title, InfoTitle}));
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(Differences(M, expected, false, false), QStringList());
    }

    void importLinuxOptionFiles() {
        Rig r;
        r.answers.on(RtcTitle, Answer::Yes);
        r.answers.on(Lx5Title, Answer::Yes);
        const QString rtc = r.copy(QStringLiteral("download/flows/linux_rtc.mem"));
        const QString ap = r.copy(QStringLiteral("download/flows/linux_ap.mem"));
        // The dialogs take the files from the front, so the order must be that of the questions:
        // main, RTC, AP.
        r.shell.files = {KnownMem(), rtc, ap};
        // At every step of every write (what an import stopped there leaves) the database is
        // not there yet, or whole: the option answers are written with it, not before it.
        QList<QByteArray> databases;
        // The watcher runs during file writes and records the database each time its content
        // differs from the last recorded one. A file written whole and then left alone gives one
        // entry, while adding the option answers later would give a second.
        setFileWriteWatcher([&](const QString&) {
            if (!QFileInfo::exists(r.database())) return;
            const QByteArray now = readBytes(r.database());
            if (databases.isEmpty() || databases.last() != now) databases << now;
        });
        // The watcher refers to r and databases, which live in this function, so it must not stay
        // set once they are gone. The guard removes it on any way out, such as an exception from
        // the import.
        const auto unwatch = qScopeGuard([] { setFileWriteWatcher({}); });
        mnuImportLinux_Click();
        // Taken off by hand before the checks begin, so that the list holds what the import did
        // and nothing later.
        setFileWriteWatcher({});
        // One entry, equal to the final file. An empty list fails as well, so the check cannot
        // pass merely because the watcher never saw the database.
        QCOMPARE(databases, QList<QByteArray>{readBytes(r.database())});

        // The unload comes before the two option dialogs: by the time these are asked, the main
        // file has been accepted and the earlier configuration is gone.
        QCOMPARE(r.shell.calls,
                 (QStringList{QStringLiteral("guard"), MainDialog, QStringLiteral("unload"),
                              RtcDialog, ApDialog, QStringLiteral("after load")}));
        QCOMPARE(r.titles().mid(0, 3), (QStringList{RtcTitle, Lx5Title, InfoTitle}));
        // For the option files the globals name the converted .win copies, since it is these that
        // are decoded.
        QCOMPARE(RTCMemfile, rtc + QStringLiteral(".win"));
        QCOMPARE(APMemfile, ap + QStringLiteral(".win"));
        // The bytes 02 and 05 in the second line must come through the conversion unchanged. They
        // are the numbers that appear below as the words TWO FIVE.
        QCOMPARE(readBytes(RTCMemfile), QByteArray("T10114652021214\r\nT201\x02\x05\r\n"
                                                   "T301123FF\r\nComplete\r\n"));
        QVERIFY(OwnerOnly(RTCMemfile));
        QVERIFY(OwnerOnly(APMemfile));

        QVERIFY(M.DatFileLoaded);
        QVERIFY(M.HasRTC);
        QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"), r.database()),
                 QStringLiteral("1"));
        // The four values come from the line T10114652021214. After T1 and the number 01 it holds
        // 1465202, then 12, 1 and 4. Number 01 of the RTC file lands at index 11 here, at 41 for
        // the message macros (T2) and at 21 for the DTMF memories (T3), where 123FF gives "1 2 3".
        QCOMPARE(M.FreqString[11], QStringLiteral("1465202"));
        QCOMPARE(M.CTCSS[11], QStringLiteral("12"));
        QCOMPARE(M.CTCSSMode[11], QStringLiteral("1"));
        QCOMPARE(M.RadioMode[11], QStringLiteral("4"));
        QCOMPARE(M.MessageMacro[41], QStringLiteral("TWO FIVE"));
        QCOMPARE(M.DTMFMemory[21], QStringLiteral("1 2 3"));
        QCOMPARE(M.AutoDial[1], QStringLiteral("5551234"));
        QCOMPARE(M.TollRestrict[1], QStringLiteral("976"));
        QCOMPARE(M.AnswerCode, QStringLiteral("123"));
        QCOMPARE(M.RingNumber, QStringLiteral("4"));
    }

    // Each way an option file can go missing warns and the import goes on to the next question
    // and to the end.
    void importOptionFileTrouble_data() {
        QTest::addColumn<bool>("rtc");
        QTest::addColumn<QString>("file"); // "" cancelled, "missing", else a fixture
        QTest::addColumn<QStringList>("boxes");
        // These two endings are for a file that was not chosen, not found or refused. The rows for
        // a file that fails to decode end in other words and spell their text out in full.
        const QString rtcProceed =
            QStringLiteral("The program will proceed without the RTC Option data");
        const QString apProceed =
            QStringLiteral("The program will proceed without the AP Option data");
        const QString warn = WarnTitle + QStringLiteral(": ");
        QTest::newRow("RTC file not chosen")
            << true << QString()
            << QStringList{RtcTitle,
                           warn +
                               QStringLiteral("The Linux RTC mem file was not selected\r\n\r\n") +
                               rtcProceed,
                           Lx5Title, InfoTitle};
        // Two boxes come up for one missing file: the system error box, as the converter shows
        // when it cannot find its source, and then the warning that the import goes on without the
        // data.
        QTest::newRow("RTC file missing")
            << true << QStringLiteral("missing")
            << QStringList{RtcTitle, SystemTitle,
                           warn + QStringLiteral("The Linux RTC mem file was not found\r\n\r\n") +
                               rtcProceed,
                           Lx5Title, InfoTitle};
        QTest::newRow("RTC file undecodable")
            << true << QStringLiteral("download/flows/bad_rtc.mem")
            << QStringList{RtcTitle, SystemTitle,
                           warn + QStringLiteral("An error occurred while decoding the RTC data"
                                                 "\r\n\r\nThe program will proceed without the "
                                                 "RTC data"),
                           Lx5Title, InfoTitle};
        QTest::newRow("AP file not chosen")
            << false << QString()
            << QStringList{RtcTitle, Lx5Title,
                           warn + QStringLiteral("The Linux AP mem file was not selected\r\n\r\n") +
                               apProceed,
                           InfoTitle};
        QTest::newRow("AP file missing")
            << false << QStringLiteral("missing")
            << QStringList{RtcTitle, Lx5Title, SystemTitle,
                           warn + QStringLiteral("The Linux AP mem file was not found\r\n\r\n") +
                               apProceed,
                           InfoTitle};
        // No system error box stands before this warning, unlike in the missing and undecodable
        // rows. A device is turned away before the conversion, which would not come to the end of
        // /dev/zero.
        QTest::newRow("RTC file a device")
            << true << QStringLiteral("/dev/zero")
            << QStringList{RtcTitle,
                           warn +
                               QStringLiteral("The Linux RTC mem file cannot be imported:\r\n"
                                              "/dev/zero\r\n\r\nIt is a folder, a device or "
                                              "a pipe, not a regular file.\r\n\r\n") +
                               rtcProceed,
                           Lx5Title, InfoTitle};
        // The rows are made before any Rig exists, so the path of the large file is not known yet.
        // %1 holds its place and the test fills it in.
        QTest::newRow("AP file too large")
            << false << QStringLiteral("large")
            << QStringList{
                   RtcTitle, Lx5Title,
                   warn + QStringLiteral("The Linux AP mem file cannot be imported:\r\n") +
                       QStringLiteral("%1\r\n\r\nIt is larger than 4 MB, the most KVX reads "
                                      "from a memory dump (a main memory image is about "
                                      "35 KB).\r\n\r\n") +
                       apProceed,
                   InfoTitle};
        QTest::newRow("AP file undecodable")
            << false << QStringLiteral("download/flows/bad_ap.mem")
            << QStringList{RtcTitle, Lx5Title, SystemTitle,
                           warn + QStringLiteral("An error occurred while decoding the AP data"
                                                 "\r\n\r\nThe program will proceed without the AP "
                                                 "data"),
                           InfoTitle};
    }
    void importOptionFileTrouble() {
        QFETCH(bool, rtc);
        QFETCH(QString, file);
        QFETCH(QStringList, boxes);
        Rig r;
        // Just the option under test is answered Yes. The other is left without a scripted answer,
        // so its dialog does not come up and does not take a file from the list.
        r.answers.on(rtc ? RtcTitle : Lx5Title, Answer::Yes);
        r.shell.files = {KnownMem()};
        // The words in the column become files here. An empty string adds nothing to the list, and
        // a dialog that finds the list empty counts as cancelled. A name starting with a slash is
        // used as it is, and other names are fixtures to copy. The large file is one byte over the
        // limit, the smallest size that must be refused.
        if (file == QLatin1String("missing"))
            r.shell.files.push_back(r.home.file(QStringLiteral("gone.mem")));
        else if (file == QLatin1String("large"))
            r.shell.files.push_back(
                r.write(QStringLiteral("large.mem"), QByteArray(flows::LargestDumpFile + 1, '\n')));
        else if (file.startsWith(u'/'))
            r.shell.files.push_back(file);
        else if (!file.isEmpty())
            r.shell.files.push_back(r.copy(file));
        mnuImportLinux_Click();

        // Warnings are recorded with their text and other boxes by title alone. The loop ends at
        // the box announcing the database, because the loader's own boxes follow it.
        QStringList shown;
        for (const ShownBox& b : r.ui.boxes) {
            shown << (b.request.title == WarnTitle
                          ? b.request.title + QStringLiteral(": ") + b.request.text
                          : b.request.title);
            if (b.request.title == InfoTitle) break;
        }
        for (QString& b : boxes) b.replace(QStringLiteral("%1"), r.home.file("large.mem"));
        QCOMPARE(shown, boxes);
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(r.shell.calls.last(), QStringLiteral("after load"));
        // HasRTC follows the answer to the question and not the fate of the file: in the RTC rows
        // it is true, in M and in the database, although no usable RTC file was read.
        QCOMPARE(M.HasRTC, rtc);
        QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"), r.database()),
                 rtc ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // An empty list of files makes the dialog count as cancelled. The three values set in M have
    // nothing to do with a default model, so a command that cleared or reloaded anything would be
    // noticed.
    void importCancelledAtTheMainFile() {
        Rig r;
        M.HangTime1[1] = QStringLiteral("77");
        M.DatFileName = QStringLiteral("/somewhere/open.dat");
        M.DatFileLoaded = true;
        mnuImportLinux_Click();

        // The log ends at the dialog: no unload took place, which is why M can still hold its
        // values. A single beep is the whole answer to the cancel.
        QCOMPARE(r.shell.calls, (QStringList{QStringLiteral("guard"), MainDialog}));
        QCOMPARE(r.ui.beeps, 1);
        QVERIFY(r.ui.boxes.isEmpty());
        QCOMPARE(M.HangTime1[1], QStringLiteral("77"));
        QCOMPARE(M.DatFileName, QStringLiteral("/somewhere/open.dat"));
        QVERIFY(M.DatFileLoaded);
    }

    // A main file that is a device, a pipe or a folder is refused before the loaded
    // configuration is touched, and never read: /dev/zero would be read for ever.
    void importOfNonRegularMainFile_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("device") << "device";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("folder") << "folder";
    }
    void importOfNonRegularMainFile() {
        QFETCH(QString, what);
        Rig r;
        QString path = r.home.file(QStringLiteral("main.mem"));
        // Stays null except in the pipe row. It is declared outside the if so that the pipe, and
        // its count of openings, lasts until the final check.
        std::unique_ptr<WatchedFifo> pipe;
        if (what == QLatin1String("device"))
            path = QStringLiteral("/dev/zero");
        else if (what == QLatin1String("pipe"))
            pipe = std::make_unique<WatchedFifo>(path);
        else
            QVERIFY(QDir().mkdir(path));
        M.HangTime1[1] = QStringLiteral("77");
        M.DatFileName = QStringLiteral("/somewhere/open.dat");
        M.DatFileLoaded = true;
        r.shell.files = {path};
        mnuImportLinux_Click();

        QCOMPARE(r.titles(), QStringList{WarnTitle});
        QCOMPARE(r.ui.boxes[0].request.text,
                 QStringLiteral("The Linux mem file cannot be imported:\r\n") + path +
                     QStringLiteral("\r\n\r\nIt is a folder, a device or a pipe, not a "
                                    "regular file."));
        QCOMPARE(r.shell.calls, (QStringList{QStringLiteral("guard"), MainDialog}));
        QCOMPARE(M.HangTime1[1], QStringLiteral("77"));
        QCOMPARE(M.DatFileName, QStringLiteral("/somewhere/open.dat"));
        QVERIFY(M.DatFileLoaded);
        // Openings are counted, not reads, because opening a pipe to read from it already blocks
        // until something opens it to write. A command that opened it just to look would hang.
        if (pipe) QCOMPARE(pipe->openings(), 0);
    }

    // A main file that is no whole image is refused before the loaded configuration is
    // touched, with a plain box that says what is wrong: a line lost, added or repeated (its
    // values would land in the wrong settings; the numbering is the one its first lines
    // start, whatever it is), a line past the image's last, too few lines, a line that holds no
    // byte, a file larger than any image. Nothing is decoded and no database is written.
    void importOfDamagedMainImage_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("found");
        SettingsModel config;
        FillKnownConfiguration(config);
        const QList<QByteArray> values = EncodeEramValues(config);
        const QString outOfOrder = QStringLiteral("Its lines are out of order. ");
        // Every numbering is crossed with every kind of fault except None, which leaves the image
        // whole. The fault is placed at 1500, well inside the image, so that good lines before it
        // have already fixed the numbering it breaks.
        for (const auto& [numberingName, numbering] : Numberings)
            for (const auto& [faultName, fault] : LineFaults) {
                if (fault == LineFault::None) continue;
                const FaultyLines f =
                    WithLineFault(NumberedLines(values, numbering), numbering, fault, 1500);
                QTest::addRow("%s, %s", numberingName, faultName) << f.lines.join("\r\n") + "\r\n"
                                                                  << outOfOrder + f.found;
            }
        // The count of lines does two jobs. It is the position of the last line counted from 1,
        // and in a numbering from 0 it is the number that would come after the last line.
        const int last = EramLineCount;
        const QString past = PastTheLastLine();
        const QString tooFew = TooFewLines(last - 1);
        // Every numbering, every line end: the due number inserted before the last line.
        for (const auto& [numberingName, numbering] : Numberings)
            for (const char* end : {"\r\n", "\r", "\n"}) {
                QList<QByteArray> lines = NumberedLines(values, numbering);
                // The added line carries the number due at its place, so no break in the numbering
                // gives it away. The image's own last line is pushed one place beyond the end, and
                // that is what is reported.
                lines.insert(last - 1, LineNumber(numbering, last) + ",7");
                QTest::addRow("%s, %s, a line added before the last", numberingName,
                              QByteArray(end) == "\n"   ? "LF"
                              : QByteArray(end) == "\r" ? "CR"
                                                        : "CR LF")
                    << lines.join(end) + end << past;
            }
        const QList<QByteArray> lines = NumberedLines(values, Numberings[0].numbering);
        QTest::newRow("a line after the last")
            << (lines + QList<QByteArray>{QByteArray::number(last) + ",7"}).join("\r\n") << past;
        // The repeated line has a wrong number and is also one too many. The expected text is the
        // one about the line past the last, so the count decides here and not the numbering.
        QTest::newRow("last line repeated, CR ends")
            << (lines + QList<QByteArray>{lines.last()}).join("\r") << past;
        QTest::newRow("last line repeated, LF ends")
            << (lines + QList<QByteArray>{lines.last()}).join("\n") + "\n"
            << past;
        // The numbering now starts at 1 instead of 0. As an image may start at any number, its
        // lines count as in order, and what remains to report is that one is missing.
        QTest::newRow("first line dropped") << lines.mid(1).join("\r\n") + "\r\n" << tooFew;
        QTest::newRow("last line dropped, LF ends") << lines.mid(0, last - 1).join("\n") + "\n"
                                                    << tooFew;
        // mid(2) cuts off "0," at the start of the file and "x0," takes its place, so the first
        // line keeps its byte and loses just its readable index.
        QTest::newRow("first number not a number")
            << "x0," + readBytes(KnownMem()).mid(2)
            << outOfOrder + QStringLiteral("Line 1 carries the index \"x0\", which is no number.");
        QList<QByteArray> garbled = lines;
        // Position 2000 counts from 0 and the box counts lines from 1, hence 2001 in the expected
        // text.
        garbled[2000] = "2000,TWELVE";
        QTest::newRow("a value that is no byte")
            << garbled.join("\r\n") << NoByteOfMemory(2001, QStringLiteral("2000,TWELVE"));
        QByteArray noise;
        for (int i = 0; i < 100000; ++i) noise += QByteArray::number(i * 7919 % 100003) + "\n";
        QTest::newRow("100,000 lines of numbers")
            << noise << NoByteOfMemory(2, QStringLiteral("7919"));
        // A good image filled up with line ends to one byte over the limit. Empty lines after the
        // last are accepted otherwise, so the size is the one thing wrong with it.
        QTest::newRow("4 MB and a byte")
            << readBytes(KnownMem()) +
                   QByteArray(flows::LargestDumpFile + 1 - readBytes(KnownMem()).size(), '\n')
            << QStringLiteral("It is larger than 4 MB, the most KVX reads from a memory dump (a "
                              "main memory image is about 35 KB).");
    }
    void importOfDamagedMainImage() {
        QFETCH(QByteArray, image);
        QFETCH(QString, found);
        Rig r;
        SettingsModel open;
        FillKnownConfiguration(open);
        // Assigning through the base class replaces the controller's settings and leaves the
        // members that SettingsModel adds to them, such as those the Rig has set.
        static_cast<ControllerSettings&>(M) = open;
        M.DatFileName = QStringLiteral("/somewhere/open.dat");
        M.DatFileLoaded = true;
        M.HasRTC = true;
        // Taken once M is fully set up and before the command runs. A line that changes M after it
        // would show up as a difference the command did not cause.
        const auto before = std::make_unique<SettingsModel>(M);
        const QString path = r.write(QStringLiteral("main.mem"), image);
        r.shell.files = {path};
        mnuImportLinux_Click();

        QCOMPARE(r.titles(), QStringList{WarnTitle});
        QCOMPARE(r.ui.boxes[0].request.text,
                 QStringLiteral("The Linux mem file cannot be imported:\r\n") + path +
                     QStringLiteral("\r\n\r\n") + found);
        QCOMPARE(r.ui.boxes[0].request.icon, Icon::Exclamation);
        // Neither the unload nor the option dialogs are in the log, so the image was checked in
        // full before anything else was asked or cleared.
        QCOMPARE(r.shell.calls, (QStringList{QStringLiteral("guard"), MainDialog}));
        // The open configuration is as it was, every setting of it.
        QCOMPARE(Differences(M, *before, true), QStringList());
        QCOMPARE(M.DatFileName, QStringLiteral("/somewhere/open.dat"));
        QVERIFY(M.DatFileLoaded);
        QVERIFY(M.HasRTC);
        QVERIFY(!QFileInfo::exists(r.database()));
        // download.era is the import's working file in the program folder. The refusal must come
        // before it is written, as well as before the database.
        QVERIFY(!QFileInfo::exists(r.home.file(QStringLiteral("download.era"))));
    }

    // Lines that carry no index are read as they come, and lines holding nothing may follow
    // the last one.
    void importOfMainImageWithoutIndices() {
        Rig r;
        QByteArray image;
        // Splitting at the LF leaves the CR on each line, so the ends stay CR LF. Everything up to
        // and including the comma is cut off: "2000,12" becomes "12". The piece after the final
        // line end is empty and is skipped.
        for (const QByteArray& line : readBytes(KnownMem()).split('\n'))
            if (!line.isEmpty()) image += line.mid(line.indexOf(',') + 1) + '\n';
        // Adds an empty line and a line holding a single blank, the two forms of a line with
        // nothing in it.
        image += "\r\n \n";
        r.shell.files = {r.write(QStringLiteral("values.mem"), image)};
        mnuImportLinux_Click();
        QVERIFY(M.DatFileLoaded);
        SettingsModel config;
        FillKnownConfiguration(config);
        QCOMPARE(M.Macro[1], config.Macro[1]);
        QCOMPARE(M.TOTResetTimer[3], config.TOTResetTimer[3]);
    }

    // A byte that cannot stand in a database value (a line end) decodes to a value the load
    // reports and defaults like any other invalid one: the download is kept and error.log
    // names the setting.
    void importOfAnImageWithALineEndInATextCell_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("logged");
        // The expected log entry shows the CR as a question mark. The other two characters of the
        // memory, 2 and #, are still there, which shows that one cell was spoilt and its
        // neighbours were not.
        QTest::newRow("byte 13 in DTMF memory 1")
            << QByteArray("1266,13")
            << QStringLiteral("DAT item: DTMF(1)\r\nValue received is '? 2 #'\r\n"
                              "Value has been defaulted to NONE STORED");
        QTest::newRow("byte 10 in the first unlock code")
            << QByteArray("74,10") << QStringLiteral("DAT item: CurrentPortUnlock(1)");
    }
    void importOfAnImageWithALineEndInATextCell() {
        QFETCH(QByteArray, line);
        QFETCH(QString, logged);
        Rig r;
        QByteArray image = readBytes(KnownMem());
        // The comma is kept as part of the index, so that "74," cannot match the start of 740 or
        // 741.
        const QByteArray index = line.left(line.indexOf(',') + 1);
        // The line end in front ties the match to the start of a line, since "74," also occurs
        // inside "174,". The 2 steps over that CR LF. The first line of the file has no line end
        // before it and cannot be found this way.
        const qsizetype at = image.indexOf("\r\n" + index) + 2;
        // The old line is replaced up to its CR, whatever its length, so the new value may have
        // more or fewer digits and the line end stays.
        image.replace(at, image.indexOf('\r', at) - at, line);
        r.shell.files = {r.write(QStringLiteral("main.mem"), image)};
        mnuImportLinux_Click();

        // The bad byte is a matter for the log and not for the error box: the import announces its
        // database and loads it as usual.
        QVERIFY(!r.titles().contains(SystemTitle));
        QVERIFY(r.titles().contains(InfoTitle));
        QVERIFY(M.DatFileLoaded);
        QVERIFY(r.shell.calls.contains(QStringLiteral("after load")));
        QVERIFY(QFileInfo(r.database()).isFile());
        const QString log =
            QString::fromLatin1(readBytes(r.home.file(QStringLiteral("error.log"))));
        // If the text is not found, the last 600 characters of the log are printed, where the
        // entries of this run would be.
        QVERIFY2(log.contains(logged), qPrintable(log.right(600)));
    }

    // A whole image whose bytes a field cannot take (a set point no number can hold, a macro
    // whose escape runs past its block) is decoded into a model of its own first: the import is
    // refused with a plain box naming the field, and the open database stays open as it was.
    void importOfImageThatCannotBeDecoded_data() {
        QTest::addColumn<int>("fault");
        // The row carries the position in DecodeFaults and not the fault itself, so the test looks
        // up both the bytes to spoil and the words expected in the box from the same entry.
        for (int i = 0; i < DecodeFaults().size(); ++i) QTest::newRow(DecodeFaults()[i].name) << i;
    }
    void importOfImageThatCannotBeDecoded() {
        QFETCH(int, fault);
        Rig r;
        SettingsModel config;
        FillKnownConfiguration(config);
        static_cast<ControllerSettings&>(M) = config;
        M.DatFileName = QStringLiteral("/somewhere/open.dat");
        M.DatFileLoaded = true;
        // A completed import leaves DownloadMode true. It is set to false here so that the check
        // at the end shows the refused import did not get far enough to switch it.
        M.DownloadMode = false;
        const auto before = std::make_unique<SettingsModel>(M);
        // The file has the right number of lines in the right order, so it passes the checks of
        // the damaged images above and fails in the decoding.
        const QString path =
            r.write(QStringLiteral("main.mem"), EramFile(KnownValuesWith(DecodeFaults()[fault])));
        r.shell.files = {path};
        mnuImportLinux_Click();

        QCOMPARE(r.titles(), QStringList{WarnTitle});
        const MessageBoxRequest box = r.ui.boxes[0].request;
        QCOMPARE(box.text, QStringLiteral("The Linux mem file cannot be imported:\r\n") + path +
                               QStringLiteral("\r\n\r\n") + DecodeFaults()[fault].words);
        QCOMPARE(box.icon, Icon::Exclamation);
        QCOMPARE(r.shell.calls, (QStringList{QStringLiteral("guard"), MainDialog}));
        QCOMPARE(Differences(M, *before, true), QStringList());
        QCOMPARE(M.DatFileName, QStringLiteral("/somewhere/open.dat"));
        QVERIFY(M.DatFileLoaded);
        QVERIFY(!M.DownloadMode);
        QVERIFY(!QFileInfo::exists(r.database()));
    }

    // Each line is read as its index and its byte before anything is decoded, so every spelling
    // the image check accepts imports as the same database as the plain image: the whole model
    // is compared.
    void everyAcceptedSpellingImportsAlike_data() {
        QTest::addColumn<QByteArray>("image");
        const QByteArray bom = "\xEF\xBB\xBF";
        // After the image come an empty line, a line of 70,000 blanks and a line of a tab and a
        // blank. The long one is more than 64 KB, so a reader that took lines in pieces of that
        // size would meet part of a line.
        const QByteArray blankLines = "\r\n" + QByteArray(70000, ' ') + "\r\n\t \r\n";
        // The lambdas capture nothing, which is what lets them be passed as the plain function
        // pointer KnownImageSpelt expects.
        QTest::newRow("a blank after the comma") << KnownImageSpelt(
            [](const QByteArray& n, const QByteArray& v) { return n + ", " + v; }, "\r\n");
        // Pads with zeros on the left: 7 becomes 007 and 255 stays as it is. A reader that took a
        // leading zero as the sign of an octal number would get 012 wrong.
        QTest::newRow("values of three digits") << KnownImageSpelt(
            [](const QByteArray& n, const QByteArray& v) {
                return n + ',' + v.rightJustified(3, '0');
            },
            "\r\n");
        QTest::newRow("blanks and tabs around index and value") << KnownImageSpelt(
            [](const QByteArray& n, const QByteArray& v) { return " \t" + n + " ,\t" + v + "  "; },
            "\n");
        // Without a comma the whole line is the value. 255 becomes 00255, so the number of digits
        // says nothing about whether the value fits a byte.
        QTest::newRow("no index, zeros in front") << KnownImageSpelt(
            [](const QByteArray&, const QByteArray& v) { return "00" + v; }, "\r");
        QTest::newRow("a byte order mark") << bom + KnownImageSpelt(PlainLine, "\r\n");
        QTest::newRow("lines of blanks after the last, one of 70,000")
            << KnownImageSpelt(PlainLine, "\r\n") + blankLines;
        // Index 12 with byte 7 is spelt as two blanks, 012, a tab, a comma, a blank, 007 and a
        // blank. The lines end in LF while the blank lines behind them use CR LF, so the ends are
        // mixed too.
        QTest::newRow("all at once") << bom +
                                            KnownImageSpelt(
                                                [](const QByteArray& n, const QByteArray& v) {
                                                    return "  0" + n + "\t, 00" + v + ' ';
                                                },
                                                "\n") +
                                            blankLines;
    }
    void everyAcceptedSpellingImportsAlike() {
        QFETCH(QByteArray, image);
        Rig r;
        // The plain image is imported once, by whichever row runs first, and later rows reuse the
        // result. This way a single row can also be run on its own.
        if (!plainImport_) {
            r.shell.files = {
                r.write(QStringLiteral("plain.mem"), KnownImageSpelt(PlainLine, "\r\n"))};
            mnuImportLinux_Click();
            QVERIFY(M.DatFileLoaded);
            plainImport_ = std::make_unique<SettingsModel>(M);
            // The reference is itself checked against known texts. Two imports that went wrong in
            // the same way would otherwise agree and the rows would pass.
            QCOMPARE(plainImport_->MessageMacro[1], QStringLiteral("ZERO ONE"));
            QCOMPARE(plainImport_->MessageMacro[2], QStringLiteral("NONE STORED"));
            // The row goes on to a second import within the same Rig. Without this clearing, the
            // settings of the first could stand in for any the second failed to set, and the first
            // three boxes would be the old ones.
            ClearAllData();
            r.ui.boxes.clear();
        }

        r.shell.files = {r.write(QStringLiteral("spelt.mem"), image)};
        mnuImportLinux_Click();
        QCOMPARE(r.titles().mid(0, 3), (QStringList{RtcTitle, Lx5Title, InfoTitle}));
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(Differences(M, *plainImport_, false, false), QStringList());
    }

    // Both commands ask about unsaved changes first; Yes saves, and a Save As that did not
    // save stops the command with nothing lost.
    void unsavedChanges_data() {
        QTest::addColumn<bool>("download");
        QTest::addColumn<Answer>("answer");
        // The result the fake shell gives for Save As. As the row names show, 0 is a save that
        // went through and 8 one that did not.
        QTest::addColumn<int>("saveAs");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("titles");
        const QString guard = QStringLiteral("guard");
        const QString save = QStringLiteral("save as");
        QTest::newRow("download, Cancel")
            << true << Answer::Cancel << 0 << QStringList{guard} << QStringList{UnsavedTitle};
        QTest::newRow("download, Yes, save fails")
            << true << Answer::Yes << 8 << QStringList{guard, save} << QStringList{UnsavedTitle};
        // Once the question is settled, the download goes on to the DTMF refusal, so the second
        // title proves that it continued. For the import the same proof is the file dialog in the
        // log.
        QTest::newRow("download, Yes, saved")
            << true << Answer::Yes << 0 << QStringList{guard, save}
            << QStringList{UnsavedTitle, DtmfTitle};
        QTest::newRow("download, No") << true << Answer::No << 0 << QStringList{guard}
                                      << QStringList{UnsavedTitle, DtmfTitle};
        QTest::newRow("import, Cancel")
            << false << Answer::Cancel << 0 << QStringList{guard} << QStringList{UnsavedTitle};
        QTest::newRow("import, Yes, save fails")
            << false << Answer::Yes << 8 << QStringList{guard, save} << QStringList{UnsavedTitle};
        QTest::newRow("import, Yes, saved")
            << false << Answer::Yes << 0 << QStringList{guard, save, MainDialog}
            << QStringList{UnsavedTitle};
        QTest::newRow("import, No") << false << Answer::No << 0 << QStringList{guard, MainDialog}
                                    << QStringList{UnsavedTitle};
    }
    void unsavedChanges() {
        QFETCH(bool, download);
        QFETCH(Answer, answer);
        QFETCH(int, saveAs);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, titles);
        Rig r;
        M.HangTime1[1] = QStringLiteral("77");
        // This is what makes the question come up. The guard runs before it and passes here, so
        // both commands reach it.
        M.DataSaved = false;
        M.ComPort = 0; // the download stops at the DTMF refusal, the import at its dialog
        r.answers.on(UnsavedTitle, answer);
        // Plays a part just in the rows answered Yes, since Save As is not called for No or
        // Cancel.
        r.shell.saveAsResult = saveAs;
        download ? mnuKD900Download_Click() : mnuImportLinux_Click();

        QCOMPARE(r.shell.calls, calls);
        QCOMPARE(r.titles(), titles);
        const MessageBoxRequest q = r.ui.boxes.first().request;
        // The first two sentences are common to both commands. The last differs: the import uses
        // the words for opening another .DAT file.
        QCOMPARE(q.text,
                 QStringLiteral("You have not saved your current .DAT file changes.\r\n"
                                "All changes will be lost unless you save the file.\r\n\r\n") +
                     (download ? QStringLiteral("Do you want to save the current .DAT file "
                                                "before downloading from the controller?")
                               : QStringLiteral("Do you want to save the current .DAT file "
                                                "before opening a different .DAT file?")));
        QCOMPARE(q.buttons, Buttons::YesNoCancel);
        QCOMPARE(q.icon, Icon::Exclamation);
        // Just the download rows that got past the question show this box, and it is the last one
        // because the command ends there.
        if (titles.contains(DtmfTitle)) {
            const MessageBoxRequest dtmf = r.ui.boxes.last().request;
            QCOMPARE(dtmf.text,
                     QStringLiteral("You may not download from the KD-900 by radio (DTMF Mode)"
                                    "\r\nPlease connect directly by cable (Serial Port Mode) and "
                                    "try again"));
            QCOMPARE(dtmf.icon, Icon::Exclamation);
        }
        // Holds even in the rows answered No. Agreeing to lose the changes does not clear them
        // yet, since each row stops before the unload.
        QCOMPARE(M.HangTime1[1], QStringLiteral("77"));
        QVERIFY(!QFileInfo::exists(r.database()));
    }

    void unappliedEditsStopBothCommands_data() { BothCommands(); }
    void unappliedEditsStopBothCommands() {
        QFETCH(bool, download);
        Rig r;
        M.DataSaved = false;
        M.ComPort = 1;
        // A failing guard stands for edits in a window that have not been applied. It wins over
        // the unsaved changes set above: the command stops and the question is not asked.
        r.shell.guardResult = Failure;
        download ? mnuKD900Download_Click() : mnuImportLinux_Click();
        QCOMPARE(r.shell.calls, QStringList{QStringLiteral("guard")});
        QVERIFY(r.ui.boxes.isEmpty());
    }

    // ComPort 1 takes the download past the DTMF refusal to the confirmation. Refusing that leaves
    // everything in place, as the unload has not been reached.
    void downloadNotConfirmed() {
        Rig r;
        M.ComPort = 1;
        M.HangTime1[1] = QStringLiteral("77");
        r.answers.on(ConfirmTitle, Answer::No);
        mnuKD900Download_Click();

        QCOMPARE(r.titles(), QStringList{ConfirmTitle});
        const MessageBoxRequest q = r.ui.boxes.first().request;
        QCOMPARE(q.text, QStringLiteral("Downloading will cause other operations of the KD-900 to "
                                        "stop until the download is complete. Are you sure you "
                                        "want to do this?"));
        QCOMPARE(q.buttons, Buttons::YesNo);
        QCOMPARE(q.icon, Icon::Question);
        // Here the first button, Yes, is the default, unlike the RTC question, which defaults to
        // its second.
        QCOMPARE(q.defaultButton, 1);
        QCOMPARE(r.shell.calls, QStringList{QStringLiteral("guard")});
        QCOMPARE(M.HangTime1[1], QStringLiteral("77"));
    }

    void trappedFailure_data() { BothCommands(); }
    void trappedFailure() {
        QFETCH(bool, download);
        Rig r;
        M.ComPort = 1;
        r.answers.on(ConfirmTitle, Answer::Yes);
        // The import needs this file to reach the unload and the download needs the answer set
        // above. Each command leaves the other's preparation unused, so one setup serves both
        // rows.
        r.shell.files = {KnownMem()};
        // Thrown from the unload, the first step after all the questions and checks. The error has
        // to travel up to the command's own trap, which puts the name of that command into the
        // box.
        r.shell.onUnload = [] { throw KvxError(9, QStringLiteral("Subscript out of range")); };
        download ? mnuKD900Download_Click() : mnuImportLinux_Click();

        QCOMPARE(r.titles().last(), SystemTitle);
        QCOMPARE(r.ui.boxes.last().request.text,
                 QStringLiteral("Error Number = 9\r\nError = Subscript out of range\r\n"
                                "Location = KVXMain: ") +
                     (download ? QStringLiteral("mnuKD900Download_Click")
                               : QStringLiteral("mnuImportLinux_Click")) +
                     QStringLiteral("\r\n\r\nError during KD900 download\r\n\r\n"
                                    "Please save this information for support assistance"));
        // Nothing was called after the step that threw, so the trap ends the command and does not
        // resume it.
        QCOMPARE(r.shell.calls.last(), QStringLiteral("unload"));
    }

    // A database that cannot be written is not announced as saved nor loaded, and a file the
    // run itself began is not left behind. (Every decoded value can be stored: a line end in
    // a text cell is the case above.) Here the program folder is made read-only once the import
    // is under way, after the check before it.
    void databaseCannotBeWritten() {
        Rig r;
        const QByteArray folder = QFile::encodeName(r.home.path());
        r.shell.files = {r.write(QStringLiteral("main.mem"), readBytes(KnownMem()))};
        // The unload is the first call after the check of the folder, so the mode is changed
        // between that check and the writing. 0500 takes away the right to create files. The
        // QCOMPARE inside the lambda leaves just the lambda when it fails.
        r.shell.onUnload = [&] { QCOMPARE(::chmod(folder.constData(), 0500), 0); };
        mnuImportLinux_Click();
        // Write access is given back before the checks, because a failing QVERIFY returns at once
        // and the temporary folder could then not be emptied.
        QCOMPARE(::chmod(folder.constData(), 0700), 0);

        QVERIFY(!r.titles().contains(InfoTitle));
        QVERIFY(r.titles().contains(QStringLiteral("Database Not Saved")));
        QVERIFY(!r.shell.calls.contains(QStringLiteral("after load")));
        // The old configuration has been unloaded and the new one was not stored, so no database
        // is open at the end.
        QVERIFY(!M.DatFileLoaded);
        QVERIFY(!QFileInfo::exists(r.database()));
        // Hidden files are listed too, and the filter matches the name anywhere, so a partly
        // written file with something before or after the database's name would be found as well.
        QCOMPARE(QDir(r.home.path())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QStringLiteral("Dwnld_")),
                 QStringList());
        QCOMPARE(r.ends.ends, 0);
    }

    // A program folder or a file in it that a command could not write is refused before
    // anything is cleared, asked or sent, in the "File Write Error" box that names the file and
    // says why; the open database stays. A read-only folder or file is refused whoever runs the
    // program; a folder of another user, which the program may not write, with the system's
    // reason (root is lowered to a plain user for that row).
    void unwritableProgramFilesAreRefusedFirst_data() {
        QTest::addColumn<bool>("download");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("file"); // made read-only; "name/" a folder in its place
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("reason"); // %1: the program folder
        const QString readOnlyFolder = QStringLiteral("Its folder %1 is read-only: its owner may "
                                                      "not write in it, and KVX leaves such a "
                                                      "folder as it is.");
        const QString readOnlyFile = QStringLiteral("It is read-only: its owner may not write "
                                                    "it, and KVX leaves such a file as it is.");
        const QString notRegular =
            QStringLiteral("It is a folder, a device or a pipe, not a regular file.");
        const QString denied =
            QStringLiteral("Its folder %1 cannot be written: Permission denied.");
        for (const bool download : {true, false}) {
            const char* c = download ? "download" : "import";
            // The file each command names when the folder as a whole is at fault. It differs by
            // command, because the download needs download.mem and the import begins with
            // download.era.
            const QString first =
                download ? QStringLiteral("download.mem") : QStringLiteral("download.era");
            QTest::addRow("%s, folder 0555", c)
                << download << 0555 << QString() << false << first << readOnlyFolder;
            // Like 0555 this lacks the owner's write bit, but it also hides the list of files from
            // other users. The numbers are octal, as chmod takes them.
            QTest::addRow("%s, folder 0511", c)
                << download << 0511 << QString() << false << first << readOnlyFolder;
            QTest::addRow("%s, download.era 0444", c)
                << download << 0700 << QStringLiteral("download.era") << false
                << QStringLiteral("download.era") << readOnlyFile;
            QTest::addRow("%s, a folder at download.era", c)
                << download << 0700 << QStringLiteral("download.era/") << false
                << QStringLiteral("download.era") << notRegular;
            // Mode 0755 lets the owner write, so the folder does not count as read-only. The
            // refusal comes from the system, because the program runs as a user who does not own
            // it.
            QTest::addRow("%s, another user's folder", c)
                << download << 0755 << QString() << true << first << denied;
        }
        // Stands outside the loop because it applies to the download alone, which writes the RTC
        // dump under this name. The import reads option files the user picks.
        QTest::newRow("download, rtcdownload.mem 0400")
            << true << 0700 << QStringLiteral("rtcdownload.mem") << false
            << QStringLiteral("rtcdownload.mem") << readOnlyFile;
    }
    void unwritableProgramFilesAreRefusedFirst() {
        QFETCH(bool, download);
        QFETCH(int, folderMode);
        QFETCH(QString, file);
        QFETCH(bool, otherUser);
        QFETCH(QString, named);
        QFETCH(QString, reason);
        // Checked before the Rig is made. The row needs a folder owned by one user and a program
        // run by another, and only root can arrange both.
        if (otherUser && ::geteuid() != 0)
            QSKIP("A folder of another user needs root to make; as a plain user every folder the "
                  "test makes is its own.");
        Rig r;
        M.ComPort = 1;
        M.HangTime1[1] = QStringLiteral("77");
        M.DatFileName = QStringLiteral("/somewhere/open.dat");
        M.DatFileLoaded = true;
        r.shell.files = {KnownMem()};
        // The slash at the end is a mark in the table and not part of the name, so it is cut off
        // before the folder is made. The content "kept" of a file made here is compared at the end
        // to show it was not touched.
        if (file.endsWith(u'/')) {
            QVERIFY(QDir(r.home.path()).mkdir(file.chopped(1)));
        } else if (!file.isEmpty()) {
            QVERIFY(writeBytes(r.home.file(file), "kept"));
            QVERIFY(QFile::setPermissions(r.home.file(file), QFileDevice::ReadOwner));
        }
        // Listed before the mode is changed and compared after it is restored, so both lists are
        // read with full access. Any file the refused command had made, hidden or not, would
        // appear as a difference.
        const QStringList before = QDir(r.home.path()).entryList(QDir::AllEntries | QDir::Hidden);
        const QByteArray folder = QFile::encodeName(r.home.path());
        QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
        {
            // The lowered user lasts until the end of this block. The block closes before the mode
            // is changed back and the results are read, so these are done as root again. In the
            // other rows the optional stays empty and the user does not change.
            std::optional<ReadOnlyFiles> lowered;
            if (otherUser) {
                lowered.emplace();
                QVERIFY(lowered->permissionsApply());
            }
            download ? mnuKD900Download_Click() : mnuImportLinux_Click();
        }
        QCOMPARE(::chmod(folder.constData(), 0700), 0);

        QCOMPARE(r.titles(), QStringList{QStringLiteral("File Write Error")});
        // The file named is not always the one that was prepared: for a fault of the folder it is
        // the first file the command would write. Reasons without %1 pass through arg unchanged.
        QCOMPARE(r.ui.boxes[0].request.text,
                 QStringLiteral("The file could not be written:\r\n") + r.home.file(named) +
                     QStringLiteral("\r\n\r\n") + QString(reason).arg(r.home.path()) +
                     QStringLiteral("\r\n\r\n") +
                     (download ? QStringLiteral("The download was not started: nothing was sent "
                                                "to the controller, and the open database was "
                                                "not changed.")
                               : QStringLiteral("The import was not started: the open database "
                                                "was not changed.")));
        // Neither the confirmation nor the file dialog was reached. The program folder is checked
        // straight after the guard, before the user is asked to decide anything.
        QCOMPARE(r.shell.calls, QStringList{QStringLiteral("guard")});
        QCOMPARE(M.HangTime1[1], QStringLiteral("77"));
        QCOMPARE(M.DatFileName, QStringLiteral("/somewhere/open.dat"));
        QVERIFY(M.DatFileLoaded);
        QCOMPARE(QDir(r.home.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        if (!file.isEmpty() && !file.endsWith(u'/'))
            QCOMPARE(readBytes(r.home.file(file)), QByteArray("kept"));
    }

    // Runs in the same minute never write over a database that is there: each later one gets
    // a name of its own, which its box names, and the earlier ones are left as they were.
    void runsInOneMinuteGetNamesOfTheirOwn() {
        Rig r;
        const QString name = QStringLiteral("Dwnld_") + Stamp;
        QStringList written;
        QList<QByteArray> contents;
        for (int run = 1; run <= 3; ++run) {
            // The first run is given the RTC option and the later ones are not, so its database
            // differs from theirs in HasRTC. The last check relies on this difference.
            r.answers.on(RtcTitle, run == 1 ? Answer::Yes : Answer::No);
            r.shell.files = {KnownMem()};
            if (run == 1)
                r.shell.files.push_back(r.copy(QStringLiteral("download/flows/linux_rtc.mem")));
            // The boxes of all three runs collect in one list, so the count before the run marks
            // where its own boxes begin.
            const int first = int(r.ui.boxes.size());
            mnuImportLinux_Click();
            QVERIFY(M.DatFileLoaded);
            written << QFileInfo(M.DatFileName).fileName();
            contents << readBytes(M.DatFileName);
            const QStringList boxes = BoxesFrom(r.ui, first);
            // The line end is part of the search, so the name in the box has to end there. The box
            // must name this run's database in full.
            QVERIFY(
                boxes.filter(InfoTitle).value(0).contains(M.DatFileName + QStringLiteral("\r\n")));
            // The runs happen at 09:05:07, 09:05:27 and 09:05:47, all in the minute 0905 that the
            // names are built from. The clock passes into 09:06 after the third run, when nothing
            // more is written.
            r.clock.advance(20 * 1000);
        }
        QCOMPARE(written,
                 (QStringList{name + QStringLiteral(".dat"), name + QStringLiteral("_2.dat"),
                              name + QStringLiteral("_3.dat")}));
        // QDir sorts by name, and the dot of .dat comes before the underscore of _2, so the list
        // is in the order of the runs. It also shows that no further file was left beside the
        // three.
        QCOMPARE(QDir(r.home.path()).entryList({QStringLiteral("Dwnld_*")}), written);
        for (int i = 0; i < written.size(); ++i)
            QCOMPARE(readBytes(r.home.file(written[i])), contents[i]);
        // The first database still says 1. Had a later run, answered No, written over it, this
        // would be 0.
        QCOMPARE(ReadSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"), r.database()),
                 QStringLiteral("1"));
    }
};

// Makes a main that runs the tests without a display. The moc output is included below it because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFlows)
#include "test_flows.moc"
