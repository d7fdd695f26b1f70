/*
 * Checks what FileWrite puts on disk, what it leaves in the settings model and what it tells the
 * user. Each test sets fields of the shared M, points M.DatFileName at a file in a temporary home,
 * calls FileWrite, then compares raw bytes or a parsed IniDocument with what is expected. Message
 * boxes and the waiting window are recorded by objects on the test's stack, so these must exist
 * before the save. The tests cover new files, values changed during a save, merging into an
 * existing file, and saves that fail.
 */
#include "model/key_registry.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "storage/file_write.h"
#include "storage/ini.h"
#include "storage/save_wait.h"
#include "tests/storage/read_only_files.h"
#include "tests/storage/storage_test_util.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <optional>

using namespace kvx;
using namespace kvx::test;

namespace {

// Registers itself as the waiting window for as long as it is in scope and notes the calls in
// order. The destructor sets the pointer back to null, so a later save can't reach a recorder that
// has gone.
struct WaitRecorder final : SaveWaitWindow {
    WaitRecorder() { setSaveWaitWindow(this); }
    ~WaitRecorder() override { setSaveWaitWindow(nullptr); }
    void showWaiting() override { events << QStringLiteral("show"); }
    void hideWaiting() override { events << QStringLiteral("hide"); }
    QStringList events;
};

// Section names and key names of a file, in file order.
QStringList Sections(const QByteArray& bytes) {
    // trimmed() drops the CR that splitting at LF leaves behind, so "[Timers]\r" becomes
    // "[Timers]", and cutting one character from each end gives "Timers".
    QStringList out;
    for (const QByteArray& line : bytes.split('\n'))
        if (line.startsWith('[')) out << QString::fromLatin1(line.trimmed().mid(1).chopped(1));
    return out;
}
QStringList Keys(const QByteArray& bytes) {
    // Takes the text before the first '=', so "HangTime1(1)=\r" gives "HangTime1(1)" and the CR
    // needs no trimming. Duplicates are kept, which lets a caller count them.
    QStringList out;
    for (const QByteArray& line : bytes.split('\n'))
        if (line.contains('=')) out << QString::fromLatin1(line.left(line.indexOf('=')));
    return out;
}

} // namespace

class TestFileWrite : public QObject {
    Q_OBJECT

    TestHome home;

    // The home is shared by the tests of this class, so a file left under the same name is removed
    // first; otherwise FileWrite would merge into it instead of making a new one.
    QString fresh(const QString& name) {
        const QString path = home.file(name);
        QFile::remove(path);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { InitProgramOnce(); }
    // Qt Test runs this before every data row as well as every plain test. M is global, so each
    // row sets out with the RTC option on and no conversion marker, whatever the row before it
    // left.
    void init() {
        ClearAllData();
        M.HasRTC = true;
        M.Converted.clear();
    }

    // Without the option the file has 180 keys fewer. The absent names are each one past the last
    // index still written: 10 for FreqString, 40 for MessageMacro and 20 for DTMF.
    void newFileHasEverySectionInOrderAndEveryKey_data() {
        QTest::addColumn<bool>("hasRTC");
        QTest::addColumn<int>("keyCount");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("with RTC") << true << 1561
                                  << QStringList{"FreqString(40)", "MessageMacro(70)", "DTMF(50)"}
                                  << QStringList{};
        QTest::newRow("without RTC")
            << false << 1381 << QStringList{"FreqString(10)", "MessageMacro(40)", "DTMF(20)"}
            << QStringList{"FreqString(11)", "MessageMacro(41)", "DTMF(21)"};
    }
    void newFileHasEverySectionInOrderAndEveryKey() {
        QFETCH(bool, hasRTC);
        QFETCH(int, keyCount);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        ScriptedUi ui;
        WaitRecorder wait;
        M.HasRTC = hasRTC;
        // Cleared first so that the check after the save shows FileWrite itself set it.
        M.DataSaved = false;
        M.DatFileName = fresh(QStringLiteral("new.dat"));

        QCOMPARE(FileWrite(), Success);
        QVERIFY(M.DataSaved);
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(wait.events, QStringList({"show", "hide"}));

        const QByteArray bytes = readBytes(M.DatFileName);
        // The registry's own tests pin the order of the sections.
        QCOMPARE(Sections(bytes), DatabaseSections());
        QStringList keys = Keys(bytes);
        QCOMPARE(keys.size(), keyCount);
        // removeDuplicates() returns how many entries it took out, so 0 means that no key was
        // written twice. The size has to be checked before this, as the call changes the list.
        QCOMPARE(keys.removeDuplicates(), 0);
        // One blank line between sections is "\r\n\r\n" and passes; two blank lines in a row, or
        // one made of bare LFs, don't.
        QVERIFY(!bytes.contains("\n\n") && !bytes.contains(QByteArray("\r\n\r\n\r\n")));
        // Equal counts mean that each LF has a CR in front of it.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        for (const QString& k : present) QVERIFY2(keys.contains(k), qPrintable(k));
        for (const QString& k : absent) QVERIFY2(!keys.contains(k), qPrintable(k));

        // First and neighbouring keys, as the passes place them.
        QVERIFY(bytes.startsWith("[Version]\r\nKVXVersion=7.02\r\nFirmwareVersion=\r\n"
                                 "Converted=7.02\r\nHasRTC="));
        // Arrays that belong together are interleaved by index: TailCounter(1) comes straight
        // after TailMessageNum(1), not after the whole of the first array.
        QVERIFY(bytes.contains("[PortSwitches]\r\nTailMessageNum(1)=\r\nTailCounter(1)=\r\n"));
        // A missing key can't slip through here: indexOf() would give -1, and -1 + 1 is 0, the
        // place of KVXVersion.
        QCOMPARE(keys.indexOf("AllowTerminatorSpeech"), keys.indexOf("IDStartSelect(3)") + 1);
        QCOMPARE(keys.indexOf("HangTime1(2)"), keys.indexOf("AnnounceTime(1)") + 1);
        QVERIFY(bytes.endsWith("DVRRowsUsed(20)=\r\n"));
        QVERIFY(bytes.contains("Terminator=\r\nNewTerminator=\r\n\r\n[Autopatch]"));
    }

    // "held" is the value in memory before the save, "inFile" the text expected after the '=', and
    // "afterwards" the value in memory once the save is done. The last two differ where a rewrite
    // is meant for the file alone.
    void writeTimeRewrites_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("inFile");
        QTest::addColumn<QString>("afterwards");

        QTest::newRow("tail message macro 0") << "P2MessageNum" << 3 << "0"
                                              << "P2MessageNum(3)"
                                              << "90"
                                              << "90";
        QTest::newRow("tail message macro kept") << "P1MessageNum" << 1 << "07"
                                                 << "P1MessageNum(1)"
                                                 << "07"
                                                 << "07";
        // The file gets 0A while memory keeps 99, unlike the message macro row above, where 0
        // becomes 90 in both places.
        QTest::newRow("every hour") << "Hours" << 5 << "99"
                                    << "Hours(5)"
                                    << "0A"
                                    << "99";
        QTest::newRow("other hour") << "Hours" << 6 << "07"
                                    << "Hours(6)"
                                    << "07"
                                    << "07";
        QTest::newRow("empty message macro") << "MessageMacro" << 3 << ""
                                             << "MessageMacro(3)"
                                             << "NONE STORED"
                                             << "NONE STORED";
        QTest::newRow("empty message macro 70") << "MessageMacro" << 70 << ""
                                                << "MessageMacro(70)"
                                                << "NONE STORED"
                                                << "NONE STORED";
        QTest::newRow("firmware trimmed in the file") << "FirmwareVersion" << 1 << " 702 "
                                                      << "FirmwareVersion"
                                                      << "702"
                                                      << " 702 ";
        // The file gets 7.02 whatever marker is held, and the 7.01 in memory stays.
        QTest::newRow("conversion marker") << "Converted" << 1 << "7.01"
                                           << "Converted"
                                           << "7.02"
                                           << "7.01";
        QTest::newRow("program version") << "ProgramVersion" << 1 << "7.02"
                                         << "KVXVersion"
                                         << "7.02"
                                         << "7.02";
        QTest::newRow("pending unlock code kept") << "NewPortUnlock" << 2 << "1234"
                                                  << "NewPortUnlock(2)"
                                                  << "1234"
                                                  << "1234";
        QTest::newRow("pending lock code kept") << "NewLock" << 1 << "C"
                                                << "NewLock"
                                                << "C"
                                                << "C";
        QTest::newRow("pending terminator kept") << "NewTerminator" << 1 << "#"
                                                 << "NewTerminator"
                                                 << "#"
                                                 << "#";
        QTest::newRow("empty setting") << "CWSpeed" << 2 << ""
                                       << "CWSpeed(2)"
                                       << ""
                                       << "";
        QTest::newRow("blanks kept") << "CWID1" << 1 << " K D "
                                     << "CWID1(1)"
                                     << " K D "
                                     << " K D ";
    }
    void writeTimeRewrites() {
        QFETCH(QString, setting);
        QFETCH(int, index);
        QFETCH(QString, held);
        QFETCH(QString, key);
        QFETCH(QString, inFile);
        QFETCH(QString, afterwards);
        ScriptedUi ui;
        // A reference into the model, so the comparison after the save sees any rewrite FileWrite
        // made. Settings with a single value use index 1.
        QString& value = FindSetting(setting)->value(index);
        // One row writes through the reference into ProgramVersion itself, so the value is put
        // back at the end for the tests that follow.
        const QString program = M.ProgramVersion;
        value = held;
        // Raised so that the check below shows a save leaves the pending flag up as well as the
        // pending code.
        M.SendPortUnlock[2] = true;
        M.DatFileName = fresh(QStringLiteral("rewrite.dat"));

        QCOMPARE(FileWrite(), Success);
        const IniDocument file = IniDocument::parse(readBytes(M.DatFileName));
        // The raw line, since a read trims.
        QVERIFY2(
            readBytes(M.DatFileName).contains(("\r\n" + key + "=" + inFile + "\r\n").toLatin1()),
            qPrintable(key));
        QCOMPARE(value, afterwards);
        QVERIFY(M.SendPortUnlock[2]);
        QCOMPARE(file.read(QStringLiteral("Version"), QStringLiteral("HasRTC")),
                 QStringLiteral("1"));
        M.ProgramVersion = program;
    }

    void existingFileKeepsItsOrderAndForeignKeys() {
        ScriptedUi ui;
        M.DatFileName = fresh(QStringLiteral("existing.dat"));
        // The lines end in bare LF on purpose: lines already there keep their LF, while those the
        // save adds end in CRLF.
        const QByteArray before = "; written by hand\n[Mine]\nOwn=1\n\n[Timers]\nFanTime=3\n"
                                  "Extra=keep me\n[Unlock]\nCommandPrefix=A5\n";
        QVERIFY(writeBytes(M.DatFileName, before));
        M.FanTime = QStringLiteral("9");

        QCOMPARE(FileWrite(), Success);
        const QByteArray after = readBytes(M.DatFileName);
        // FanTime changes from 3 to 9 in its own place, and the keys the section lacked follow its
        // last line, here the foreign Extra.
        QVERIFY(after.startsWith("; written by hand\n[Mine]\nOwn=1\n\n[Timers]\nFanTime=9\n"
                                 "Extra=keep me\nHangTime1(1)=\r\n"));
        QVERIFY(after.contains("[Unlock]\nCommandPrefix=A5\nDTMFRegenPrefix="));
        QCOMPARE(Sections(after).first(), QStringLiteral("Mine"));
        QCOMPARE(Sections(after).at(2), QStringLiteral("Unlock"));
        // Sections the file lacked come after those it had: Mine, Timers and Unlock hold places 0
        // to 2, so Version is at 3.
        QCOMPARE(Sections(after).at(3), QStringLiteral("Version"));
    }

    // Memories the option does not use stay in the file from an earlier save.
    void withoutRTCKeysAboveTheCountStayAsTheyWere() {
        ScriptedUi ui;
        M.DatFileName = fresh(QStringLiteral("rtc.dat"));
        M.FreqString[11] = QStringLiteral("1468002");
        M.MessageMacro[55] = QStringLiteral("HELLO");
        M.DTMFMemory[30] = QStringLiteral("1 2 3");
        // This first save runs with the option on, as init() left it, and so puts the
        // high-numbered memories in the file.
        QCOMPARE(FileWrite(), Success);

        M.HasRTC = false;
        M.FreqString[1] = QStringLiteral("1470001");
        // Index 11 is past the 10 written without the option, so this value must not reach the
        // file, while the new FreqString(1) must.
        M.FreqString[11] = QStringLiteral("9999999");
        M.MessageMacro[55].clear();
        M.DTMFMemory[30].clear();
        QCOMPARE(FileWrite(), Success);

        const IniDocument file = IniDocument::parse(readBytes(M.DatFileName));
        const auto read = [&](const char* s, const char* k) {
            return file.read(QLatin1String(s), QLatin1String(k));
        };
        QCOMPARE(read("Remote", "FreqString(1)"), QStringLiteral("1470001"));
        QCOMPARE(read("Remote", "FreqString(11)"), QStringLiteral("1468002"));
        QCOMPARE(read("MessageMacros", "MessageMacro(55)"), QStringLiteral("HELLO"));
        QCOMPARE(read("DTMF", "DTMF(30)"), QStringLiteral("1 2 3"));
        QCOMPARE(read("Version", "HasRTC"), QStringLiteral("0"));
        QCOMPARE(M.MessageMacro[55], QString()); // only the used count is rewritten
    }

    // A save that fails shows one box: that it failed, the reason (the system's words where
    // the system refused), and that the file on disk was not changed, which it was not.
    void failureShowsOneTruthfulBoxAndKeepsTheFile_data() {
        // "file" is relative to the row's own home, and "existed" says whether something stands at
        // that path before the save; it also picks the closing sentence of the box.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("existed");
        QTest::newRow("missing folder") << "no/such/folder/x.dat"
                                        << ""
                                        << "No such file or directory." << false;
        QTest::newRow("no file name") << ""
                                      << ""
                                      << "No file name was given." << false;
        // Written as it stands, the value would end its line after 101 and start a second line
        // that reads as Macro(2)=1.
        QTest::newRow("value that would split into two keys")
            << "kept.dat"
            << "101\r\nMacro(2)=1"
            << "The value of Macro(1) cannot be stored in a database file (it holds a line break "
               "or a character the file cannot hold)."
            << true;
        QTest::newRow("path is a folder")
            << "folder.dat"
            << ""
            << "It is a folder, a device or a pipe, not a regular file." << true;
        QTest::newRow("folder that may not be written") << "kept.dat"
                                                        << ""
                                                        << "Permission denied." << true;
        QTest::newRow("too large to read")
            << "large.dat"
            << ""
            << "It is larger than 4 MB, the most KVX reads from a database or kvx.ini (a "
               "database is about 30 KB)."
            << true;
    }
    void failureShowsOneTruthfulBoxAndKeepsTheFile() {
        QFETCH(QString, file);
        QFETCH(QString, macro);
        QFETCH(QString, reason);
        QFETCH(bool, existed);
        // The row is recognised by its reason text, here and again below, so a change to that text
        // in the table must be made in all three places.
        if (reason == QLatin1String("Permission denied.") && ::geteuid() != 0)
            QSKIP("A folder the program may not write needs root to make (it is lowered to a "
                  "plain user who does not own the folder); as a plain user every folder the "
                  "test makes is its own.");
        // A home for this row alone, so the folder listing at the end shows nothing from other
        // tests.
        TestHome own;
        ScriptedUi ui;
        WaitRecorder wait;
        M.DatFileName = file.isEmpty() ? QString() : own.file(file);
        QByteArray before = "[Macros]\r\nMacro(1)=101\r\n";
        // The two lines above take 24 bytes, so adding LargestIniFile semicolons puts the file 24
        // bytes over that size.
        if (file == QLatin1String("large.dat")) before += QByteArray(LargestIniFile, ';');
        if (existed && !file.endsWith(QLatin1String("folder.dat")))
            QVERIFY(writeBytes(M.DatFileName, before));
        if (file == QLatin1String("folder.dat")) QVERIFY(QDir(own.path()).mkpath(file));
        M.Macro[1] = macro;
        // Set to true so that the check below shows the failed save cleared it.
        M.DataSaved = true;

        {
            // Lives only in this block, so the restriction covers the save and ends before the
            // file and folder are inspected.
            std::optional<ReadOnlyFiles> readOnly;
            if (reason == QLatin1String("Permission denied.")) {
                QVERIFY(ReadOnlyFiles::openToOthers(own.path(), false));
                // The file stays readable to others, so the refusal comes from writing in the
                // folder and not from reading the old file.
                QVERIFY(QFile::setPermissions(M.DatFileName, QFile::permissions(M.DatFileName) |
                                                                 QFileDevice::ReadOther));
                readOnly.emplace();
                QVERIFY(readOnly->permissionsApply());
            }
            QCOMPARE(FileWrite(), Failure);
        }
        QVERIFY(!M.DataSaved);
        // The waiting window must be hidden on a failed save too.
        QCOMPARE(wait.events, QStringList({"show", "hide"}));
        QCOMPARE(ui.titles(), QStringList{QStringLiteral("Database Not Saved")});
        QCOMPARE(ui.boxes[0].request.icon, Icon::Critical);
        QCOMPARE(ui.boxes[0].request.text,
                 QStringLiteral("The database could not be saved:\r\n") + M.DatFileName +
                     QStringLiteral("\r\n\r\n") + reason + QStringLiteral("\r\n\r\n") +
                     (existed ? QStringLiteral("The file on disk was not changed.")
                              : QStringLiteral("No file was created.")));
        if (existed && QFileInfo(M.DatFileName).isFile())
            QCOMPARE(readBytes(M.DatFileName), before);
        else if (!existed && !file.isEmpty())
            QVERIFY(!QFileInfo::exists(M.DatFileName));
        // Hidden files are listed as well, so a partly written or temporary file left behind would
        // fail the test. QDir::Files leaves out folders, which is why the folder row expects an
        // empty list.
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden),
                 existed && QFileInfo(M.DatFileName).isFile() ? QStringList{file} : QStringList());
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFileWrite)
#include "test_file_write.moc"
