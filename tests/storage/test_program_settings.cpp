// kvx.ini through its table: every key the file may hold, what each kind of value reads as,
// window placements in twips, and a change that cannot be written.

#include "storage/ini.h"
#include "storage/program_settings.h"
#include "tests/storage/read_only_files.h"
#include "tests/support/planted_link.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

using namespace kvx;
using namespace kvx::test;

Q_DECLARE_METATYPE(kvx::ProgramValue)

class TestProgramSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every key of kvx.ini, written out by hand: the files earlier runs left keep reading.
    void everyKeyOfTheFile() {
        QStringList keys{"Main|DTMFDelay",         "Main|TxTemp",       "Main|WhichSend",
                         "Main|ComPort",           "Main|DTMFComPort",  "Main|SerialDelay",
                         "Main|MemFile",           "FactoryCodes|Lock", "FactoryCodes|Terminator",
                         "FactoryCodes|AnswerCode"};
        for (int n = 1; n <= 10; ++n) keys << QStringLiteral("Main|LastKDFile(%1)").arg(n);
        for (const char* section : {"Main", "Update", "Manualsend"})
            for (const char* key :
                 {"Window Width", "Window Height", "Window Top", "Window Left", "Window State"})
                keys << QLatin1String(section) + QLatin1Char('|') + QLatin1String(key);
        for (int n = 1; n <= 8; ++n) keys << QStringLiteral("Ports|COM%1").arg(n);
        for (int n = 1; n <= 3; ++n) keys << QStringLiteral("FactoryCodes|Unlock%1").arg(n);

        QStringList fromTable;
        for (const ProgramSettingRow& row : ProgramSettings())
            for (int i = 1; i <= row.count; ++i)
                fromTable << row.section(i) + QLatin1Char('|') + row.keyName(i);
        keys.sort();
        fromTable.sort();
        QCOMPARE(fromTable, keys);
        QCOMPARE(ProgramSettingOf(ProgramSetting::WindowLeft).section(int(PlacedWindow::Update)),
                 QStringLiteral("Update"));
        QCOMPARE(ProgramSettingOf(ProgramSetting::ComDevice).defaultValue(5),
                 std::optional<QString>(QStringLiteral("/dev/ttyS0")));
    }

    // A key asked for with an index it does not have, or read as a kind it does not hold,
    // fails at once with its name, in every build.
    void misuseFailsLoudly() {
        TestHome home;
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 ReadProgramString(ProgramSetting::LastKDFile, 11));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 ProgramSettingsChange().set(ProgramSetting::ComPort, "1", 2));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 ReadProgramString(ProgramSetting::ComDevice, 0));
        try {
            ReadProgramNumber(ProgramSetting::LastKDFile);
            QFAIL("a path read as a number");
        } catch (const std::logic_error& e) {
            QVERIFY2(QByteArray(e.what()).contains("LastKDFile(%1)"), e.what());
        }
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ReadProgramString(ProgramSetting::ComPort));
        // A placement value has no default: the window keeps its own instead.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ReadProgramNumber(ProgramSetting::WindowTop));
    }

    void windowNumbers_data() {
        QTest::addColumn<ProgramValue>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -1: none
        const auto twips = ProgramValue::Twips;
        const auto state = ProgramValue::WindowState;
        QTest::newRow("twips") << twips << "6000" << 6000;
        QTest::newRow("twips left of the screen") << twips << "-150" << -150;
        QTest::newRow("twips with a fraction, half to even") << twips << "1234.5" << 1234;
        QTest::newRow("twips with an exponent") << twips << "1e3" << 1000;
        QTest::newRow("twips, a million pixels") << twips << "15000000" << 15000000;
        QTest::newRow("twips beyond a million pixels") << twips << "15000001" << -1;
        QTest::newRow("twips far too large") << twips << "1e99" << -1;
        QTest::newRow("twips not a number") << twips << "wide" << -1;
        QTest::newRow("twips with a unit") << twips << "6000tw" << -1;
        QTest::newRow("twips missing") << twips << "" << -1;
        QTest::newRow("state normal") << state << "0" << 0;
        QTest::newRow("state maximised") << state << "2" << 2;
        QTest::newRow("state beyond maximised") << state << "3" << -1;
        QTest::newRow("state negative") << state << "-1" << -1;
        QTest::newRow("state with a unit") << state << "2x" << -1;
        QTest::newRow("state missing") << state << "" << -1;
    }
    void windowNumbers() {
        QFETCH(ProgramValue, kind);
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(ProgramNumber(text, kind).value_or(-1), expected);
    }

    // Each window's placement in its own section, in twips; a missing, unusable or
    // sub-pixel value is left out, and the window keeps its own.
    void placementsInTheirSections() {
        TestHome home;
        ScriptedUi ui;
        WindowPlacement main =
            WindowPlacement::ofPixels(QRect(20, 30, 640, 480), Qt::WindowMaximized);
        QCOMPARE(main.width, 9600);
        QCOMPARE(main.top, 450);
        QCOMPARE(WindowPlacement::ofPixels({}, Qt::WindowMinimized | Qt::WindowMaximized).state, 1);
        QVERIFY(WriteWindowPlacement(PlacedWindow::Main, main));
        WindowPlacement update;
        update.width = 6000;
        update.left = -150;
        QVERIFY(WriteWindowPlacement(PlacedWindow::Update, update));
        QCOMPARE(readBytes(ProgramSettingsFile()),
                 QByteArray("[Main]\r\nWindow Width=9600\r\nWindow Height=7200\r\n"
                            "Window Top=450\r\nWindow Left=300\r\nWindow State=2\r\n\r\n"
                            "[Update]\r\nWindow Width=6000\r\nWindow Left=-150\r\n"));
        QCOMPARE(QFile::permissions(ProgramSettingsFile()) & 0x0FFF,
                 QFileDevice::ReadUser | QFileDevice::WriteUser);

        const WindowPlacement back = ReadWindowPlacement(PlacedWindow::Main);
        QCOMPARE(back.pixelsOver(QRect()), QRect(20, 30, 640, 480));
        QCOMPARE(back.state, 2);
        const WindowPlacement u = ReadWindowPlacement(PlacedWindow::Update);
        QVERIFY(!u.height && !u.top && !u.state);
        QCOMPARE(u.pixelsOver(QRect(5, 6, 70, 80)), QRect(-10, 6, 400, 80));
        QVERIFY(!ReadWindowPlacement(PlacedWindow::ManualSend).width);

        // Twips between pixels go to the nearest; a size under half a pixel is none.
        QVERIFY(writeBytes(ProgramSettingsFile(),
                           "[Manualsend]\nWindow Width=6010\nWindow Height=7\n"
                           "Window Top=22\nWindow State=x\n"));
        const WindowPlacement m = ReadWindowPlacement(PlacedWindow::ManualSend);
        QVERIFY(!m.height && !m.left && !m.state);
        QCOMPARE(m.pixelsOver(QRect(0, 0, 10, 10)), QRect(0, 1, 401, 10));
        QCOMPARE(m.orElse(main).height, main.height);
        QCOMPARE(m.orElse(main).width, 6010);
        QCOMPARE(ui.boxes.size(), 0);
    }

    // A change that cannot be written says so once, names the file, and leaves it as it was.
    void changeThatCannotBeWritten() {
        TestHome home;
        ScriptedUi ui;
        QVERIFY(QDir().mkdir(ProgramSettingsFile()));
        ProgramSettingsChange change;
        change.set(ProgramSetting::ComPort, QStringLiteral("3"))
            .set(PlacedWindow::ManualSend, WindowPlacement::ofPixels(QRect(1, 2, 3, 4), {}));
        QVERIFY(!change.write());
        QVERIFY(!WriteWindowPlacement(PlacedWindow::Update, WindowPlacement{1, 2, 3, 4, 0}));
        QCOMPARE(ui.titles(), (QStringList{"File Write Error", "File Write Error"}));
        QCOMPARE(ui.boxes[0].request.text,
                 QStringLiteral("The file could not be written:\r\n") + ProgramSettingsFile() +
                     QStringLiteral("\r\n\r\nIt is a folder, a device or a pipe, not a regular "
                                    "file."));
        QVERIFY(QFileInfo(ProgramSettingsFile()).isDir());
        QCOMPARE(ReadProgramNumber(ProgramSetting::ComPort), 0);
    }

    // kvx.ini made a symbolic link: what it leads to is read when it is a file, and never
    // written; the change goes into a new kvx.ini in the link's place, without a box.
    void linkInPlaceOfTheFile_data() {
        QTest::addColumn<QString>("link");
        for (const char* link : LinkKinds) QTest::newRow(link) << QString::fromLatin1(link);
    }
    void linkInPlaceOfTheFile() {
        QFETCH(QString, link);
        TestHome home;
        ScriptedUi ui;
        const PlantedLink planted(ProgramSettingsFile(), link);
        QVERIFY(planted.planted());
        QVERIFY(CheckProgramSettingsFile());

        QVERIFY(WriteProgramSetting(ProgramSetting::ComPort, QStringLiteral("2")));
        QCOMPARE(ui.boxes.size(), 0);
        QVERIFY(!QFileInfo(ProgramSettingsFile()).isSymLink());
        QCOMPARE(ReadProgramNumber(ProgramSetting::ComPort), 2);
        // What the link led to was kept in the new file, and is as it was.
        QCOMPARE(ReadProgramNumber(ProgramSetting::SerialDelay),
                 link == QLatin1String("file") || link == QLatin1String("hard") ? 1 : 0);
        QVERIFY(planted.untouched());
    }

    // kvx.ini may hold the factory access codes: a write leaves it and its folder closed to
    // everyone but their owner, whatever they were (the README's first run makes both readable
    // by all), except a shared folder such as /tmp, which is not the program's to close. Only
    // group and other permissions go: what the owner may do is never added to, so a folder or a
    // file made read-only stays so, and is refused with the "File Write Error" box naming
    // kvx.ini, whoever runs the program (root too, whom the system would let write).
    void writeLeavesFileAndFolderOwnerOnly_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode"); // -1: no kvx.ini yet
        QTest::addColumn<int>("folderAfter");
        QTest::addColumn<int>("fileAfter");
        QTest::addColumn<QString>("refusal"); // "" when written
        const QString readOnlyFile = QStringLiteral("It is read-only: its owner may not write "
                                                    "it, and KVX leaves such a file as it is.");
        const QString readOnlyFolder = QStringLiteral("Its folder %1 is read-only: its owner may "
                                                      "not write in it, and KVX leaves such a "
                                                      "folder as it is.");
        QTest::newRow("0644 file, 0755 folder") << 0755 << 0644 << 0700 << 0600 << QString();
        QTest::newRow("0666 file, 0777 folder") << 0777 << 0666 << 0700 << 0600 << QString();
        QTest::newRow("no file, 0755 folder") << 0755 << -1 << 0700 << 0600 << QString();
        QTest::newRow("0600 file, 0700 folder") << 0700 << 0600 << 0700 << 0600 << QString();
        QTest::newRow("0644 file, shared folder") << 01777 << 0644 << 01777 << 0600 << QString();
        QTest::newRow("0444 file, 0755 folder") << 0755 << 0444 << 0700 << 0444 << readOnlyFile;
        QTest::newRow("0400 file, 0700 folder") << 0700 << 0400 << 0700 << 0400 << readOnlyFile;
        QTest::newRow("0640 file, 0555 folder") << 0555 << 0640 << 0500 << 0640 << readOnlyFolder;
        QTest::newRow("0644 file, 0511 folder") << 0511 << 0644 << 0500 << 0644 << readOnlyFolder;
        QTest::newRow("no file, 0500 folder") << 0500 << -1 << 0500 << -1 << readOnlyFolder;
    }
    void writeLeavesFileAndFolderOwnerOnly() {
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, folderAfter);
        QFETCH(int, fileAfter);
        QFETCH(QString, refusal);
        TestHome home;
        ScriptedUi ui;
        const QByteArray ini = QFile::encodeName(ProgramSettingsFile());
        const QByteArray folder = QFile::encodeName(home.path());
        const QByteArray before = "[Main]\r\nSerialDelay=1\r\n";
        if (fileMode >= 0) {
            QVERIFY(writeBytes(ProgramSettingsFile(), before));
            QCOMPARE(::chmod(ini.constData(), mode_t(fileMode)), 0);
        }
        QCOMPARE(::chmod(folder.constData(), mode_t(folderMode)), 0);
        const bool writable = refusal.isEmpty();

        QCOMPARE(WriteProgramSetting(ProgramSetting::ComPort, QStringLiteral("2")), writable);
        struct stat st {};
        QCOMPARE(::stat(folder.constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), folderAfter);
        QCOMPARE(ui.titles(), writable ? QStringList() : QStringList{"File Write Error"});
        if (!writable)
            QCOMPARE(ui.boxes[0].request.text,
                     QStringLiteral("The file could not be written:\r\n") + ProgramSettingsFile() +
                         QStringLiteral("\r\n\r\n") + refusal.arg(home.path()));
        if (fileAfter >= 0) {
            QCOMPARE(::stat(ini.constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), fileAfter);
        } else {
            QVERIFY(!QFileInfo::exists(ProgramSettingsFile()));
        }
        QCOMPARE(ReadProgramNumber(ProgramSetting::ComPort), writable ? 2 : 0);
        QCOMPARE(ReadProgramNumber(ProgramSetting::SerialDelay), fileMode >= 0 ? 1 : 0);
        if (!writable && fileMode >= 0) QCOMPARE(readBytes(ProgramSettingsFile()), before);
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
    }

    // A program folder the program may not write, such as one of the user's made read-only:
    // every change says so in the "File Write Error" box, and kvx.ini and the folder are left
    // as they were. (Root is lowered to a plain user for it.)
    void folderThatCannotBeWrittenKeepsSayingSo() {
        TestHome home;
        ScriptedUi ui;
        QVERIFY(writeBytes(ProgramSettingsFile(), "[Main]\r\nComPort=3\r\n"));
        QVERIFY(QFile::setPermissions(ProgramSettingsFile(), QFileDevice::ReadOwner |
                                                                 QFileDevice::WriteOwner |
                                                                 QFileDevice::ReadOther));
        const QByteArray folder = QFile::encodeName(home.path());
        QCOMPARE(::chmod(folder.constData(), 0555), 0);
        {
            ReadOnlyFiles readOnly;
            QVERIFY(readOnly.permissionsApply());
            for (const char* port : {"1", "2"}) {
                QVERIFY(!WriteProgramSetting(ProgramSetting::ComPort, QLatin1String(port)));
                QCOMPARE(ReadProgramNumber(ProgramSetting::ComPort), 3);
            }
        }
        QCOMPARE(ui.titles(), (QStringList{"File Write Error", "File Write Error"}));
        QVERIFY2(ui.boxes[0].request.text.startsWith(QStringLiteral("The file could not be written:"
                                                                    "\r\n") +
                                                     ProgramSettingsFile()),
                 qPrintable(ui.boxes[0].request.text));
        struct stat st {};
        QCOMPARE(::stat(folder.constData(), &st), 0);
        QVERIFY((st.st_mode & 0222) == 0); // never made writable
        QCOMPARE(readBytes(ProgramSettingsFile()), QByteArray("[Main]\r\nComPort=3\r\n"));
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
    }

    // A kvx.ini too large to read is refused at start-up and is never read or replaced.
    void tooLargeFileIsRefused() {
        TestHome home;
        ScriptedUi ui;
        const QByteArray big = "[Main]\r\nComPort=3\r\n" + QByteArray(LargestIniFile, ';');
        QVERIFY(writeBytes(ProgramSettingsFile(), big));
        QVERIFY(!CheckProgramSettingsFile());
        QCOMPARE(ReadProgramNumber(ProgramSetting::ComPort), 0);
        QVERIFY(!WriteProgramSetting(ProgramSetting::ComPort, QStringLiteral("2")));
        const QString reason = QStringLiteral("It is larger than 4 MB, the most KVX reads from a "
                                              "database or kvx.ini (a database is about 30 KB).");
        QCOMPARE(ui.titles(), (QStringList{"Settings File Error", "File Write Error"}));
        QCOMPARE(ui.boxes[0].request.text,
                 QStringLiteral("The settings file is not used:\r\n") + ProgramSettingsFile() +
                     QStringLiteral("\r\n\r\n") + reason +
                     QStringLiteral("\r\n\r\nKVX starts with its default settings and cannot "
                                    "keep your settings until it is removed."));
        QCOMPARE(ui.boxes[1].request.text, QStringLiteral("The file could not be written:\r\n") +
                                               ProgramSettingsFile() + QStringLiteral("\r\n\r\n") +
                                               reason);
        QCOMPARE(readBytes(ProgramSettingsFile()), big);
    }
};

QTEST_GUILESS_MAIN(TestProgramSettings)
#include "test_program_settings.moc"
