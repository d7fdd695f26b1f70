// The simulator's memory image, checked field by field against the controller's layout.

#include "download/eram_layout.h"
#include "download/option_decoders.h"
#include "model/key_registry.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/text.h"
#include "storage/ini.h"
#include "tests/support/test_home.h"
#include "tools/kd900sim/memory_image.h"

#include <QBuffer>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace kvx;
using Setter = std::function<void(SettingsModel&)>;

// Registering the std::function type with Qt's meta-type system lets a test data table hold it in
// a column, so a lambda passes through addColumn and QFETCH like an int or a string.
Q_DECLARE_METATYPE(Setter)

namespace {

// Byte values of lines first .. first + count - 1 (1-based).
QList<int> valuesAt(const QList<QByteArray>& image, int first, int count) {
    // Image lines are counted from 1 but the list from 0, hence image[i - 1]. The value is the
    // text after the last comma. Text that is no number would read as 0, so the format itself is
    // checked in everyLineAddressedInOrder. The caller keeps first + count - 1 within the image.
    QList<int> v;
    for (int i = first; i < first + count; ++i) v.append(image[i - 1].split(',').last().toInt());
    return v;
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data builds a table. The first half sets fields in a SettingsModel and compares the encoded
// lines or board records. The second half goes the other way, from a database file to a model, and
// also checks what the load must leave untouched.
class TestMemoryImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Even a model with nothing set must give the full number of lines, each of them
    // "address,value" with a value that fits in a byte.
    void everyLineAddressedInOrder() {
        SettingsModel blank;
        const QList<QByteArray> image = kd900sim::EncodeMainImage(blank);
        QCOMPARE(image.size(), kd900sim::MainImageLines);
        for (int i = 0; i < image.size(); ++i) {
            const QList<QByteArray> parts = image[i].split(',');
            QCOMPARE(parts.size(), 2);
            // Addresses start at 0, so the line called n in the table below carries address n - 1.
            QCOMPARE(parts[0].toInt(), i);
            bool ok = false;
            const int v = parts[1].toInt(&ok);
            QVERIFY(ok && v >= 0 && v <= 255);
        }
    }

    // Each row changes one thing in a fresh model and names the first line it lands on and the
    // bytes expected from there. Numbers that take two lines are stored low byte first: 1000 is 3
    // * 256 + 232 and so gives 232, 3. Line numbers are absolute, so a field that grows or moves
    // shifts the rows after it.
    void fields_data() {
        QTest::addColumn<Setter>("set");
        QTest::addColumn<int>("line");
        QTest::addColumn<QList<int>>("values");
        auto row = [](const char* name, Setter s, int line, QList<int> v) {
            QTest::newRow(name) << s << line << v;
        };
        // Prefixes are stored as character codes ('1' is 49) and filled up with zeros to the width
        // of the field.
        row("pre-access prefix", [](SettingsModel& m) { m.PreAccessPrefix = "12"; }, 1,
            {49, 50, 0, 0});
        // A prefix of "0" means none, so it gives zeros and not 48, the code of the digit.
        row("pre-access prefix none", [](SettingsModel& m) { m.PreAccessPrefix = "0"; }, 1,
            {0, 0, 0, 0});
        row("test prefix, longest", [](SettingsModel& m) { m.DTMFTestPrefix = "12345"; }, 5,
            {49, 50, 51, 52, 53, 0});
        row("say hour", [](SettingsModel& m) { m.SayHour = "1"; }, 11, {1});
        row("hang time port 3", [](SettingsModel& m) { m.HangTime1[3] = "50"; }, 14, {50});
        row("covertone time word", [](SettingsModel& m) { m.DTMFTime[1] = "40"; }, 33, {40, 0});
        row("kerchunk time word", [](SettingsModel& m) { m.KerchunkTime[1] = "1000"; }, 42,
            {232, 3});
        row("PL encode polarity empty", [](SettingsModel& m) { m.PLEncodePolarity[2] = ""; }, 59,
            {255});
        row("unlock code port 2", [](SettingsModel& m) { m.CurrentPortUnlock[2] = "123A"; }, 84,
            {49, 50, 51, 65, 0, 0, 0, 0, 0});
        // The leading blank is ignored: 800 is 3 * 256 + 32.
        row("CW tone", [](SettingsModel& m) { m.CWTone1[1] = " 800"; }, 105, {32, 3});
        row("CW tone 2 off", [](SettingsModel& m) { m.CWTone2[1] = "0000"; }, 111, {0, 0});
        // The length counts the characters sent, not the blank between them, so "A B" has length
        // 2. The characters are kept elsewhere in the image and closed with 255, as the next row
        // shows.
        row("CW ID and its length", [](SettingsModel& m) { m.CWID1[1] = "A B"; }, 120, {2});
        row("CW ID characters", [](SettingsModel& m) { m.CWID1[1] = "A B"; }, 327, {21, 22, 255});
        row("second CW ID of port 3", [](SettingsModel& m) { m.CWID2[3] = "K"; }, 402, {52, 255});
        // For a voice ID the length is the number of words, here 2, not the number of letters.
        row("voice ID length", [](SettingsModel& m) { m.VoiceID2[1] = "ZERO ZERO"; }, 129, {2});
        row("voice ID words", [](SettingsModel& m) { m.VoiceID1[2] = "DVR1"; }, 461,
            {236, 0, 255, 0});
        row("meter type", [](SettingsModel& m) { m.Meter[1] = "1"; }, 185, {224, 0});
        row("meter 8 type", [](SettingsModel& m) { m.Meter[8] = "6"; }, 199, {176, 0});
        row("meter high of channel 8", [](SettingsModel& m) { m.MeterHigh[8] = "32767"; }, 263,
            {255, 127});
        row("meter alarm type", [](SettingsModel& m) { m.MeterAlarmType[1] = "1"; }, 273, {1});
        // The model holds hundredths, the image a 4-byte IEEE float, low byte first. 1250 becomes
        // 12.5, which is 0x41480000, so the bytes are 0, 0, 72, 65.
        row("set point 12.5", [](SettingsModel& m) { m.MeterSetPoint[1] = "1250"; }, 281,
            {0, 0, 72, 65});
        row("set point 100", [](SettingsModel& m) { m.MeterSetPoint[2] = "10000"; }, 285,
            {0, 0, 200, 66});
        // A leading A is the minus sign. Only the top bit of the float changes, which turns the
        // last byte from 65 into 65 + 128 = 193.
        row("set point negative", [](SettingsModel& m) { m.MeterSetPoint[1] = "A1250"; }, 281,
            {0, 0, 72, 193});
        row("receiver macro", [](SettingsModel& m) { m.RcvMacroInactive[1] = "90"; }, 324, {90});
        // With the monthly flag set, week and day share one byte as week * 10 + day, so week 2 and
        // day 3 give 23. Without the flag the byte is the day value alone, as in the next row.
        row("monthly setpoint",
            [](SettingsModel& m) {
                m.Monthly[1] = "1";
                m.Week[1] = "2";
                m.DOW[1] = "3";
            },
            813, {23});
        row("weekly setpoint", [](SettingsModel& m) { m.DOW[2] = "5"; }, 814, {5});
        // An hour entry with a letter has a code of its own, 254 for "0A", beyond the range of
        // real hours.
        row("hour 0A", [](SettingsModel& m) { m.Hours[1] = "0A"; }, 853, {254});
        row("hour 07", [](SettingsModel& m) { m.Hours[20] = "07"; }, 872, {7});
        row("scheduled macro", [](SettingsModel& m) { m.MacroToRun[1] = "01"; }, 893, {1});
        row("tone 1 of courtesy tone 1", [](SettingsModel& m) { m.Tone1[1] = "800"; }, 933,
            {32, 3});
        row("last duration", [](SettingsModel& m) { m.Dur4[10] = "10000"; }, 1251, {16, 39});
        row("radio type", [](SettingsModel& m) { m.RadioType = "3"; }, 1253, {3});
        row("DTMF duration empty", [](SettingsModel& m) { m.DTMFDur = ""; }, 1265, {255});
        // Blanks between the keys are dropped, and 255 fills the rest of the memory.
        row("DTMF memory", [](SettingsModel& m) { m.DTMFMemory[1] = "1 2 #"; }, 1267,
            {49, 50, 35, 255, 255});
        // Each memory takes 11 lines, so number 20 starts at 1267 + 19 * 11 = 1476. "NONE STORED"
        // leaves all of them at 255.
        row("DTMF memory 20 empty", [](SettingsModel& m) { m.DTMFMemory[20] = "NONE STORED"; },
            1476, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255});
        row("rows used", [](SettingsModel& m) { m.DVRRowsUsed[1] = " 300"; }, 1571, {44, 1});
        row("inactivity macro", [](SettingsModel& m) { m.InActivityMacro[1] = "12"; }, 1622,
            {12, 0});
        row("general timer 4", [](SettingsModel& m) { m.GeneralTimer[4] = "600"; }, 1636, {88, 2});
        // Since 0 ends a message, the word ZERO needs another code, 255. The DVR words lie just
        // below it: DVR1 is 236 and DVR19 is 254.
        row("message ZERO", [](SettingsModel& m) { m.MessageMacro[1] = "ZERO"; }, 1653, {255, 0});
        row("message words", [](SettingsModel& m) { m.MessageMacro[2] = "DVR1 DVR19"; }, 1663,
            {236, 254, 0});
        // The lines are grouped by port, three to a port in the order ID1, ID2, ID3. Setting only
        // the third leaves the two before it at 255, and port 3 starts at 2053 + 2 * 3 = 2059.
        row("ID extras order", [](SettingsModel& m) { m.ID3Extras[1] = "7"; }, 2053, {255, 255, 7});
        row("ID extras port 3", [](SettingsModel& m) { m.ID1Extras[3] = "11"; }, 2059, {11});
        // A function number too large for a byte is split: a 255 adds 255 to the byte that
        // follows, so 265 becomes 255, 10. A 0 ends the macro.
        row("macro with escape", [](SettingsModel& m) { m.Macro[1] = "012 265"; }, 2062,
            {12, 255, 10, 0});
        // The escape repeats for larger numbers: 517 is 255 + 255 + 7.
        row("macro with two escapes", [](SettingsModel& m) { m.Macro[1] = "517"; }, 2062,
            {255, 255, 7, 0});
        row("macro empty", [](SettingsModel& m) { m.Macro[40] = "NONE STORED"; }, 2686,
            {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        // Key codes are packed two digits to a byte, the first digit in the low half: "56" is 0x65
        // = 101 and "78" is 0x87 = 135.
        row("macro key code", [](SettingsModel& m) { m.MacroCode[1] = "5678"; }, 2702,
            {101, 135, 0, 0, 0});
        // An empty half byte is 0, so the digit 0 is stored as 10 and the star as 11. "0*" becomes
        // 0xBA = 186.
        row("macro key code zero star", [](SettingsModel& m) { m.MacroCode[2] = "0*"; }, 2707,
            {186, 0});
        // Short macros continue the numbering after macro 40, so index 1 is macro 41 and index 50
        // is macro 90.
        row("short macro 41", [](SettingsModel& m) { m.ShortMacro[1] = "007 065"; }, 2902,
            {7, 65, 0});
        row("short macro key code 90", [](SettingsModel& m) { m.ShortMacroCode[50] = "9"; }, 3497,
            {9, 0});
        row("port allow 90", [](SettingsModel& m) { m.PortToAllow[90] = "123"; }, 3591, {123});
        row("remote base prefix", [](SettingsModel& m) { m.RemoteBasePrefix = "A7"; }, 3602,
            {65, 55, 0});
        row("lock code", [](SettingsModel& m) { m.Lock = "4321"; }, 3608, {52, 51, 50, 49, 0});
        row("terminator", [](SettingsModel& m) { m.Terminator = "#"; }, 3613, {35, 0});
        // Here too A stands for minus. The value is a 16-bit two's complement word: -5 is 65531,
        // which is 255 * 256 + 251.
        row("clock correction negative", [](SettingsModel& m) { m.ClockCorrection = "A5"; }, 3615,
            {251, 255});
        row("clock correction", [](SettingsModel& m) { m.ClockCorrection = "5"; }, 3615, {5, 0});
        row("tail messages", [](SettingsModel& m) { m.TailMessageNum[3] = "2"; }, 3629, {2});
        row("remote memory", [](SettingsModel& m) { m.FreqString[1] = "1462201"; }, 3639,
            {49, 52, 54, 50, 50, 48, 49, 255});
        row("remote CTCSS", [](SettingsModel& m) { m.CTCSS[10] = "12"; }, 3728, {12});
        row("autopatch prefix", [](SettingsModel& m) { m.APPrefix = "*9"; }, 3741, {42, 57, 0});
        // The row is placed by the layout's own line count, so it ties the end of the image to
        // that constant.
        row("last line", [](SettingsModel& m) { m.TOTResetTimer[3] = "25"; }, EramLineCount, {25});
    }
    void fields() {
        QFETCH(Setter, set);
        QFETCH(int, line);
        QFETCH(QList<int>, values);
        SettingsModel m;
        set(m);
        // Only as many lines as the row lists are compared, so a change elsewhere in the image
        // goes unnoticed here.
        QCOMPARE(valuesAt(kd900sim::EncodeMainImage(m), line, int(values.size())), values);
    }

    // The boards number their own entries from 1: memory 11 is sent as 01, message 45 as 05 and
    // DTMF memory 30 as 10. A memory with all four fields "NONE" gives no record, which is why 02
    // is absent. In the other records the widths are fixed: 7 characters of frequency, 2 of CTCSS,
    // then one for each mode.
    void optionBoardRecords() {
        SettingsModel m;
        m.HasRTC = true;
        m.FreqString[11] = "1462201";
        m.CTCSS[11] = "12";
        m.CTCSSMode[11] = "1";
        m.RadioMode[11] = "4";
        m.FreqString[12] = "NONE";
        m.CTCSS[12] = m.CTCSSMode[12] = m.RadioMode[12] = "NONE";
        // Fields a memory does not hold are blank in their places.
        m.FreqString[13] = "1463301";
        m.CTCSS[13] = "05";
        m.CTCSSMode[13] = m.RadioMode[13] = "NONE";
        m.FreqString[14] = "NONE";
        m.CTCSS[14] = "NONE";
        m.CTCSSMode[14] = "2";
        m.RadioMode[14] = "5";
        m.MessageMacro[45] = "DVR1 DVR2";
        m.MessageMacro[46] = "NONE STORED";
        m.DTMFMemory[30] = "1 2 3";
        QCOMPARE(
            kd900sim::EncodeRtcRecords(m),
            (QList<QByteArray>{"T10114622011214\r\n", "T103146330105  \r\n", "T104         25\r\n",
                               "T205\xEC\xED\r\n", "T310123\xFF\xFF\r\n"}));

        // Autodial and toll restrict entries keep their number, written with three digits: 12
        // becomes 012.
        m.AutoDial[12] = "5551234";
        m.TollRestrict[100] = "976";
        m.AnswerCode = "123";
        m.RingNumber = "4";
        QCOMPARE(kd900sim::EncodeApRecords(m),
                 (QList<QByteArray>{"RA0125551234\r\n", "RT100976\r\n", "RS123\r\n", "RR4\r\n"}));
    }

    // What the RTC board serves decodes to what the database held: a field held as "NONE"
    // comes back empty, which the loader reads as "NONE" again, with no finding of its own.
    void remoteMemoriesSurviveTheRtcRecords() {
        SettingsModel held;
        QVERIFY(kd900sim::ReadConfiguration(test::fixture(QStringLiteral("commands/upload.dat")),
                                            held));
        QByteArray dump;
        for (const QByteArray& r : kd900sim::EncodeRtcRecords(held)) dump += r;
        dump += "Complete\r\n";
        // The buffer reads from dump itself, so dump must be complete before this point and
        // outlive the decoding.
        QBuffer file(&dump);
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto decoded = std::make_unique<SettingsModel>();
        DecodeRTCRecords(file, *decoded);

        // Both sides go through this, so blanks from a record and "NONE" from the database compare
        // as equal.
        const auto asLoaded = [](const QString& v) {
            const QString t = TrimBlanks(v);
            return t.isEmpty() ? QStringLiteral("NONE") : t;
        };
        int partlyHeld = 0;
        // Memories 11 to 40 are the ones the RTC board holds; the lower ones belong to the main
        // image.
        for (int m = 11; m <= 40; ++m) {
            const QStringList was{held.FreqString[m], held.CTCSS[m], held.CTCSSMode[m],
                                  held.RadioMode[m]};
            const QStringList now{decoded->FreqString[m], decoded->CTCSS[m], decoded->CTCSSMode[m],
                                  decoded->RadioMode[m]};
            for (int f = 0; f < 4; ++f)
                QVERIFY2(asLoaded(now[f]) == asLoaded(was[f]),
                         qPrintable(QStringLiteral("memory %1 field %2: '%3' for '%4'")
                                        .arg(m)
                                        .arg(f + 1)
                                        .arg(now[f], was[f])));
            if (was.contains(QStringLiteral("NONE")) && was.count(QStringLiteral("NONE")) < 4)
                ++partlyHeld;
        }
        // Without memories that are only partly filled, the comparison above would pass without
        // ever testing blanks in a record.
        QVERIFY(partlyHeld >= 3); // the fixture has memories with modes not held
    }

    void configurationReadFromADatabase() {
        test::TestHome home;
        const QString dat = home.file(QStringLiteral("c.dat"));
        // Section and key names come from the registry, so the test writes where the reader looks.
        // A name missing there fails at the check below instead of dereferencing null.
        const DatabaseKey* hang = FindKey("HangTime1");
        const DatabaseKey* lock = FindKey("Lock");
        QVERIFY(hang && lock);
        QCOMPARE(WriteSetting(QString::fromLatin1(hang->section), hang->keyName(2),
                              QStringLiteral("77"), dat),
                 0);
        QCOMPARE(WriteSetting(QString::fromLatin1(lock->section), lock->keyName(),
                              QStringLiteral("4321"), dat),
                 0);
        QCOMPARE(WriteSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"),
                              QStringLiteral("1"), dat),
                 0);
        SettingsModel m;
        QVERIFY(kd900sim::ReadConfiguration(dat, m));
        QCOMPARE(m.HangTime1[2], QStringLiteral("77"));
        QCOMPARE(m.Lock, QStringLiteral("4321"));
        QVERIFY(m.HasRTC);
        QVERIFY(!kd900sim::ReadConfiguration(home.file(QStringLiteral("missing.dat")), m));
    }

    // --config reads a file through the program's loader, on a copy in a folder of its own:
    // neither the file nor the program folder is written, though the load answers questions
    // into the file and writes its error.log, and a file of another firmware loads as it is.
    void configurationLoadedAsTheProgramLoadsIt_data() {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("hasRTC");
        QTest::newRow("complete") << QByteArray("FirmwareVersion=702\r\nHasRTC=1\r\n") << "702"
                                  << true;
        // An empty version section must still load: the firmware becomes 702 and the RTC board
        // counts as absent.
        QTest::newRow("no firmware, no RTC answer") << QByteArray() << "702" << false;
        QTest::newRow("another firmware")
            << QByteArray("FirmwareVersion=528\r\nHasRTC=1\r\n") << "528" << true;
    }
    void configurationLoadedAsTheProgramLoadsIt() {
        QFETCH(QByteArray, version);
        QFETCH(QString, firmware);
        QFETCH(bool, hasRTC);
        test::TestHome home;
        QTemporaryDir elsewhere;
        // The file lies outside the program folder, so changes to either folder can be told apart
        // at the end.
        const QString dat = elsewhere.filePath(QStringLiteral("c.dat"));
        // The three timers cover a valid value, an empty one and one out of range.
        const QByteArray file = "[Version]\r\n" + version +
                                "\r\n[Timers]\r\nHangTime1(2)=77\r\nTimeOut(1)=\r\n"
                                "HangTime1(3)=9999\r\n";
        QVERIFY(test::writeBytes(dat, file));
        const QStringList before =
            QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // A marker in the program-wide model. The load fills m, and M must still hold 12
        // afterwards.
        M.HangTime1[2] = QStringLiteral("12");

        // The load works in a folder of its own without touching the environment, which
        // another thread may read, and puts the program's interaction back.
        const QByteArray environment = qgetenv("KVX_HOME");
        QStringList environmentAtWrites;
        int writes = 0;
        // The watcher looks at the environment during each write, since a change that was undone
        // before the load returned would escape the check made afterwards.
        setFileWriteWatcher([&](const QString&) {
            ++writes;
            if (qgetenv("KVX_HOME") != environment)
                environmentAtWrites << QString::fromLocal8Bit(qgetenv("KVX_HOME"));
        });
        // The watcher refers to local variables, and a failed check returns early. The guard
        // removes it on every way out, before those variables are destroyed.
        const auto noWatcher = qScopeGuard([] { setFileWriteWatcher({}); });
        UserInteraction& interaction = ui();

        SettingsModel m;
        QString findings;
        QVERIFY(kd900sim::LoadConfiguration(dat, m, &findings));
        // This also proves that the watcher ran; otherwise the empty list on the next line would
        // mean nothing.
        QVERIFY(writes > 0); // the copy, kvx.ini and error.log in the load's own folder
        QCOMPARE(environmentAtWrites, QStringList());
        QCOMPARE(qgetenv("KVX_HOME"), environment);
        QCOMPARE(&ui(), &interaction);
        QCOMPARE(m.HangTime1[2], QStringLiteral("77"));
        QCOMPARE(m.TimeOut[1], QStringLiteral("180"));  // the loader's default for an empty value
        QCOMPARE(m.HangTime1[3], QStringLiteral("50")); // and for one out of range
        QCOMPARE(m.Lock, QStringLiteral("D"));          // the factory lock code
        QCOMPARE(m.FirmwareVersion, firmware);
        QCOMPARE(m.HasRTC, hasRTC);
        QVERIFY2(findings.contains(QStringLiteral("HangTime1(3)")), qPrintable(findings));
        QCOMPARE(M.HangTime1[2], QStringLiteral("12"));
        QCOMPARE(test::readBytes(dat), file);
        QCOMPARE(
            QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
        // The load must leave no error.log or copy beside the user's file.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("c.dat")});
    }

    // The factory access codes of the program folder's kvx.ini stand in for a missing code.
    void configurationTakesTheFactoryCodesOfTheProgramFolder() {
        test::TestHome home;
        QVERIFY(test::writeBytes(home.file(QStringLiteral("kvx.ini")),
                                 "[FactoryCodes]\r\nLock=A1\r\nUnlock2=2468\r\n"));
        const QString dat = home.file(QStringLiteral("c.dat"));
        // The database names no codes at all, so Lock and port 2 take theirs from kvx.ini. Port 1
        // is missing there too and falls back to the built-in 17406.
        QVERIFY(test::writeBytes(dat, "[Version]\r\nFirmwareVersion=702\r\nHasRTC=1\r\n"));
        SettingsModel m;
        QVERIFY(kd900sim::LoadConfiguration(dat, m));
        QCOMPARE(m.Lock, QStringLiteral("A1"));
        QCOMPARE(m.CurrentPortUnlock[2], QStringLiteral("2468"));
        QCOMPARE(m.CurrentPortUnlock[1], QStringLiteral("17406"));
    }

    void configurationThatCannotBeRead_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
    }
    // In the "missing" case nothing is created at the path; in the "folder" case the path exists
    // but cannot be read as a file. Both must be reported by the return value.
    void configurationThatCannotBeRead() {
        QFETCH(QString, what);
        test::TestHome home;
        const QString path = home.file(QStringLiteral("c.dat"));
        if (what == QLatin1String("folder")) QVERIFY(QDir().mkdir(path));
        SettingsModel m;
        QVERIFY(!kd900sim::LoadConfiguration(path, m));
    }
};

// The tests need no window system, so main is built on QCoreApplication. The moc output is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMemoryImage)
#include "test_memory_image.moc"
