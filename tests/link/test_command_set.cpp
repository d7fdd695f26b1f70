// The command catalogue: serial lines and DTMF keys of every row for chosen settings (a
// hand-written table), the keys of every command against its serial body, the flags it covers,
// the converters, and values that must never reach the controller.

#include "link/command_set.h"
#include "link/converters.h"
#include "link/dtmf_senders.h"
#include "model/key_registry.h"
#include "model/settings_model.h"
#include "model/tables/init_ids.h"
#include "model/text.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QFile>
#include <QSet>
#include <QtTest>

using namespace kvx;

namespace {

// "Name[i]=value" or "Name=value".
void assign(const QString& assignment) {
    // Only the first equals sign splits the text, so a value may hold more of them.
    // "AutoDial[3]=555" is cut down below to "AutoDial", element 3 and "555".
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    QString name = assignment.left(eq);
    int index = 1;
    if (name.endsWith(QLatin1Char(']'))) {
        const qsizetype open = name.indexOf(QLatin1Char('['));
        index = name.mid(open + 1, name.size() - open - 2).toInt();
        name = name.left(open);
    }
    const DatabaseKey* key = FindSetting(name);
    // A failed QVERIFY2 returns from this helper alone, before the null key is used. The calling
    // test is marked as failed but runs on with the setting unassigned.
    QVERIFY2(key, qPrintable(name));
    key->value(index) = assignment.mid(eq + 1);
}

// Turns rendered commands into text for comparison with an example's fourth or fifth field. A
// command without keys still adds a "-", so lines and keys can be matched by position.
QStringList joined(const QList<Command>& commands, bool keys) {
    QStringList out;
    for (const Command& c : commands) out.append(keys ? (c.hasKeys ? c.keys : "-") : c.line());
    return out;
}

// The hand-written examples of commands/examples.txt, each as its five fields, trimmed.
QList<QStringList> handWrittenExamples() {
    QFile f(test::fixture(QStringLiteral("commands/examples.txt")));
    if (!f.open(QIODevice::ReadOnly)) qFatal("commands/examples.txt cannot be read");
    QList<QStringList> out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // Empty fields are kept, so an example with no settings still splits into five parts. The
        // number of parts is checked in examples_data, not here.
        QStringList fields = line.split(QLatin1Char(';'));
        for (QString& field : fields) field = TrimBlanks(field);
        out.append(fields);
    }
    return out;
}

// Every setting element gets a value of digits, a letter and its own position, so that no
// two fields of one command look alike.
void fillModel() {
    // k counts only the text settings that pass the filter below. The first of them gets "8b",
    // "9c" and "10a" for elements 1 to 3. The number repeats after 97 elements, but the letter has
    // moved on by then: element 98 is "8c". The letters are lower case, which also shows whether
    // the keys are raised to upper case.
    int k = 0;
    for (const DatabaseKey& key : DatabaseKeys()) {
        if (key.kind != KeyKind::Setting || !key.text) continue;
        ++k;
        for (int i = 1; i <= key.dimension; ++i)
            key.value(i) = QString::number((k * 7 + i) % 97) + QLatin1Char("abc"[i % 3]);
    }
}

} // namespace

class TestCommandSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test. The word and CW tables are not filled again in init, so
    // the converters rely on them outlasting the reset of M.
    void initTestCase() {
        InitVocabularyTable();
        InitCWCharTable();
    }
    // Qt calls this before each data row as well as before each plain test, so a setting assigned
    // for one row cannot leak into the next.
    void init() {
        M = SettingsModel{};
        ClearAllData();
        // With the option on, the longer element ranges apply. Remote memory 15, used further
        // down, exists only then.
        M.HasRTC = true;
        M.Terminator = QStringLiteral("#");
    }

    void examples_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("element");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("keys");
        int row = 0;
        for (const QStringList& f5 : handWrittenExamples()) {
            QCOMPARE(f5.size(), 5);
            // split() turns an empty string into a list with one empty entry. An empty field has
            // to mean no settings or no commands, so it becomes an empty list instead.
            auto list = [](const QString& s, QChar sep) {
                return s.isEmpty() ? QStringList() : s.split(sep);
            };
            QTest::addRow("%d %s", ++row, qPrintable(f5[0]))
                << f5[0] << f5[1].toInt() << list(f5[2], QLatin1Char(','))
                << list(f5[3], QLatin1Char('|')) << list(f5[4], QLatin1Char('|'));
        }
        QVERIFY(row > 50);
    }
    void examples() {
        QFETCH(QString, label);
        QFETCH(int, element);
        QFETCH(QStringList, settings);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, keys);
        QVERIFY2(FindCommand(label), qPrintable(label));
        for (const QString& s : settings) assign(s);
        const QList<Command> commands = RenderCommand(label, element);
        // Comparing whole lists also checks how many commands the row renders and in which order.
        QCOMPARE(joined(commands, false), lines);
        QCOMPARE(joined(commands, true), keys);
    }

    // Each transport keeps its own form only where the controller wants it so.
    void keysFollowTheBody() {
        fillModel();
        // These two values are set after the fill, which could otherwise overwrite them. Both of
        // their commands are in the list that must be seen to differ.
        M.YaesuType = QStringLiteral("4");
        M.RemoteBasePrefix = QStringLiteral(" 7 ");
        // The list works both ways: a label outside it may not have keys that depart from the
        // serial body, and one inside it must do so at least once.
        const QStringList differ = {"DTMFSendWindDirectionSelect", "DTMFSendDR1Select",
                                    "DTMFSendAlarmEnable",         "DTMFSendID1Extras",
                                    "DTMFSendID2Extras",           "DTMFSendID3Extras",
                                    "DTMFSendYaesuType",           "DTMFSendRemoteMemory",
                                    "DTMFSendRemoteBasePrefix",    "DTMFSendReset"};
        QStringList seenDiffering;
        int compared = 0;
        for (const CommandRow& row : CommandCatalogue()) {
            const QString label = QLatin1String(row.label);
            for (int n = 1; n <= CommandElementCount(row); ++n) {
                for (const Command& c : RenderCommand(row, n, QStringLiteral("12"))) {
                    if (!c.hasKeys) continue;
                    ++compared;
                    // A body with "8b" in it is expected as "8B" in the keys, since DTMF has only
                    // the capitals A to D. Anything beyond that change of case counts as a
                    // difference.
                    if (c.keys != AsciiUpper(c.body)) {
                        QVERIFY2(differ.contains(label), qPrintable(label + " " + c.line()));
                        if (!seenDiffering.contains(label)) seenDiffering.append(label);
                    }
                }
            }
        }
        QVERIFY(compared > 1100); // every row, every element
        seenDiffering.sort();
        QStringList expected = differ;
        expected.sort();
        QCOMPARE(seenDiffering, expected);
    }

    void contextDigitIsThePortOrOne() {
        fillModel();
        for (const CommandRow& row : CommandCatalogue()) {
            for (int n = 1; n <= CommandElementCount(row); ++n) {
                for (const Command& c : RenderCommand(row, n, QStringLiteral("1"))) {
                    // The wanted digit depends on the row's context kind. For a port row it is the
                    // element number, so element 2 wants "2"; for a One row it is "1" whatever the
                    // element; otherwise it must be empty.
                    const QString want = row.context == CommandContext::Port  ? QString::number(n)
                                         : row.context == CommandContext::One ? QStringLiteral("1")
                                                                              : QString();
                    QCOMPARE(c.context, want);
                }
            }
        }
    }

    void elementCountsFollowTheRtcOption_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("withRtc");
        QTest::addColumn<int>("without");
        // The option adds 30 elements to each of the first three rows: 10 becomes 40, 40 becomes
        // 70 and 20 becomes 50. The other four keep their count.
        QTest::newRow("remote memories") << "DTMFSendRemoteMemory" << 40 << 10;
        QTest::newRow("message macros") << "DTMFSendMessageMacro" << 70 << 40;
        QTest::newRow("DTMF memories") << "DTMFSendDTMFMemory" << 50 << 20;
        QTest::newRow("short macros") << "DTMFSendShortMacro" << 50 << 50;
        QTest::newRow("autodial") << "DTMFSendAutoDial" << 200 << 200;
        QTest::newRow("per port") << "DTMFSendCWID1" << 3 << 3;
        QTest::newRow("single") << "DTMFSendFanTime" << 1 << 1;
    }
    void elementCountsFollowTheRtcOption() {
        QFETCH(QString, label);
        QFETCH(int, withRtc);
        QFETCH(int, without);
        // Both counts are read in one run, so the count must follow M.HasRTC at the moment of the
        // call and cannot be fixed when the catalogue is built.
        M.HasRTC = true;
        QCOMPARE(CommandElementCount(CommandNamed(label)), withRtc);
        M.HasRTC = false;
        QCOMPARE(CommandElementCount(CommandNamed(label)), without);
    }

    void everyChangeFlagGuardsACommand() {
        // A row's flags are names joined by "|", and a name may carry an index in brackets.
        // Cutting at the bracket leaves the bare name that ChangeFlagList uses.
        QStringList guarded;
        for (const CommandRow& row : CommandCatalogue())
            for (const QString& f : QString::fromLatin1(row.flags).split(QLatin1Char('|')))
                guarded.append(f.section(QLatin1Char('['), 0, 0));
        for (const ChangeFlagInfo& f : ChangeFlagList())
            QVERIFY2(guarded.contains(QLatin1String(f.name)), f.name);
        // The list is the flags the settings name, each once: no flag guards no setting.
        QSet<QLatin1StringView> named;
        // The set folds settings that share a flag into one entry. Only the sizes are compared, so
        // a surplus or repeated flag in the list shows up as a larger number.
        for (const DatabaseKey& key : DatabaseKeys())
            if (key.hasChangeFlag()) named.insert(QLatin1StringView(key.changeFlagName));
        QCOMPARE(ChangeFlagList().size(), size_t(named.size()));
    }

    // Each row's lines and keys are checked above against a hand-written example: a row left
    // without one, lost or renamed fails here or there.
    void everyRowHasAnExample() {
        QSet<QString> exemplified;
        for (const QStringList& example : handWrittenExamples()) exemplified.insert(example[0]);
        for (const CommandRow& row : CommandCatalogue())
            QVERIFY2(exemplified.contains(QLatin1String(row.label)), row.label);
        // The two lookups treat an unknown label differently: the result of FindCommand can be
        // tested, while CommandNamed throws, so its callers need no check.
        QVERIFY(!FindCommand("DTMFSendNothing"));
        QVERIFY_THROWS_EXCEPTION(KvxError, CommandNamed("DTMFSendNothing"));
    }

    // Elements count from 1, so 0 is refused as well as numbers past the end. Macro 41 is refused
    // even with HasRTC on, as init leaves it.
    void elementOutsideItsRangeIsAnError() {
        QVERIFY_THROWS_EXCEPTION(KvxError, RenderCommand("DTMFSendTimeOut", 4));
        QVERIFY_THROWS_EXCEPTION(KvxError, RenderCommand("DTMFSendMacro", 41));
        QVERIFY_THROWS_EXCEPTION(KvxError, RenderCommand("DTMFSendMessageNums", 0));
    }

    // A word code has three digits and a CW code two, joined without separators. The text is split
    // at blanks and whole tokens are looked up, which is why "ONE" has a word code but no CW code.
    void converters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("cw");
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("blanks only") << "   "
                                     << ""
                                     << "";
        QTest::newRow("two words, many blanks") << " ONE    TWO "
                                                << "001002"
                                                << "";
        QTest::newRow("unknown word vanishes") << "XYZZY ONE"
                                               << "001"
                                               << "";
        QTest::newRow("lower case is found") << "hello"
                                             << "124"
                                             << "";
        // As words this gives 052, 030 and 052, because "1" is not in the vocabulary. As CW all
        // four tokens count: 91, 01, 21 and 91.
        QTest::newRow("letters") << "W 1 A W"
                                 << "052030052"
                                 << "91012191";
        QTest::newRow("separator row is no word") << "ONE   "
                                                  << "001"
                                                  << "";
        QTest::newRow("DVR track") << "DVR19"
                                   << "254"
                                   << "";
        QTest::newRow("CW punctuation") << "AR / ?"
                                        << ""
                                        << "131220";
        QTest::newRow("CW word space") << "K WORD_SPACE Z"
                                       << "040055"
                                       << "521190";
    }
    void converters() {
        QFETCH(QString, text);
        QFETCH(QString, words);
        QFETCH(QString, cw);
        QCOMPARE(WordsToVocabularyCodes(text), words);
        QCOMPARE(TextToCWCodes(text), cw);
    }

    // An empty terminator means that no key ends the command, as on the serial link; some values
    // are refused even then. An empty problemNames means the value may be sent.
    void unsendableValues_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("element");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("terminator");
        QTest::addColumn<QString>("problemNames");
        QTest::newRow("line feed in an autodial number")
            << "DTMFSendAutoDial" << 3 << "AutoDial[3]=555\n1212"
            << "#"
            << "AutoDial(3)";
        QTest::newRow("carriage return in a toll entry")
            << "DTMFSendTollRestrict" << 1 << "TollRestrict[1]=1900\r"
            << "#"
            << "TollRestrict(1)";
        QTest::newRow("terminator in a macro code")
            << "DTMFSendMacroCode" << 4 << "MacroCode[4]=12#"
            << "#"
            << "MacroCode(4)";
        // Keys are raised to upper case, so "9d" would sound as 9D and its D would end the command
        // early. The check therefore has to ignore case.
        QTest::newRow("terminator typed in lower case") << "DTMFSendAPPrefix" << 1 << "APPrefix=9d"
                                                        << "D"
                                                        << "APPrefix";
        QTest::newRow("terminator in a new lock code") << "DTMFSendLock" << 1 << "NewLock=1#"
                                                       << "#"
                                                       << "NewLock";
        QTest::newRow("letters in an autodial number")
            << "DTMFSendAutoDial" << 1 << "AutoDial[1]=55XQ"
            << ""
            << "AutoDial(1)";
        QTest::newRow("list separator in a toll entry")
            << "DTMFSendTollRestrict" << 4 << "TollRestrict[4]=7|77"
            << ""
            << "TollRestrict(4)";
        QTest::newRow("every DTMF key in an autodial number")
            << "DTMFSendAutoDial" << 2 << "AutoDial[2]=0123456789ABCD*#"
            << ""
            << "";
        QTest::newRow("plain value") << "DTMFSendAPPrefix" << 1 << "APPrefix=9*"
                                     << "#"
                                     << "";
        QTest::newRow("the terminator key is ordinary on the serial link")
            << "DTMFSendDTMFMemory" << 3 << "DTMFMemory[3]=1 2 #"
            << ""
            << "";
        // The value equals the terminator and still passes, because carrying that key is the whole
        // purpose of this command.
        QTest::newRow("the terminator command carries its key")
            << "DTMFSendTerminator" << 1 << "NewTerminator=#"
            << "#"
            << "";
    }
    void unsendableValues() {
        QFETCH(QString, label);
        QFETCH(int, element);
        QFETCH(QString, setting);
        QFETCH(QString, terminator);
        QFETCH(QString, problemNames);
        assign(setting);
        const CommandRow& row = CommandNamed(label);
        // Rendering does not refuse a bad value: the commands are built first and examined
        // afterwards. A sender therefore has to ask UnsendableValue before it lets anything out.
        const QString problem = UnsendableValue(row, RenderCommand(row, element), terminator);
        if (problemNames.isEmpty())
            QCOMPARE(problem, QString());
        else
            QVERIFY2(problem.startsWith(problemNames + QLatin1Char(' ')), qPrintable(problem));
    }

    // A remote-base memory is sent whole or not at all: not while a field is unset, nor while
    // its frequency waits for its offset.
    void incompleteRemoteMemoriesAreNotSent_data() {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<bool>("sent");
        // A whole value is the frequency digits followed by one offset digit: 146520 and 3. In the
        // third row NONE stands where that digit belongs.
        QTest::newRow("whole") << "1465203" << true;
        QTest::newRow("unset") << "NONE" << false;
        QTest::newRow("offset not chosen") << "146520NONE" << false;
    }
    void incompleteRemoteMemoriesAreNotSent() {
        QFETCH(QString, frequency);
        // The other three fields of the memory are filled in below, so the frequency alone decides
        // whether it is sent.
        M.FreqString[15] = frequency;
        M.CTCSS[15] = QStringLiteral("10");
        M.CTCSSMode[15] = QStringLiteral("1");
        M.RadioMode[15] = QStringLiteral("4");
        const CommandRow& row = CommandNamed(u"DTMFSendRemoteMemory");
        // The two answers must agree: a memory reported as not sent also renders to an empty list,
        // so there is nothing to send by mistake.
        QTEST(!CommandNotSent(row, 15), "sent");
        QTEST(!RenderCommand(row, 15).isEmpty(), "sent");
    }

    // A sender plays the command's keys, then the terminator; a refused value plays nothing.
    void senderPlaysKeysThenTerminator() {
        test::ManualClock clock;
        test::ScriptedUi ui;
        test::AirRecorder air;
        M.TimeOut[2] = QStringLiteral("90");
        M.DTMFDigitDelay = 0;
        // Eight keys: *1001, the value 90 and the terminator. The element number 2 does not appear
        // among them.
        QVERIFY(DTMFSend("DTMFSendTimeOut", 2));
        QCOMPARE(air.keys(), QStringLiteral("*100190#"));
        // At least 50 ms of silence before every key, even with no digit delay.
        QCOMPARE(clock.sleeps, QList<int>(8, 50));

        air.clear();
        // The terminator in the middle would end the command after the 1 and leave the 2 as a
        // stray key, so the value is refused as a whole.
        M.MacroCode[4] = QStringLiteral("1#2");
        QVERIFY(!DTMFSend("DTMFSendMacroCode", 4));
        QCOMPARE(air.keys(), QString());
        QCOMPARE(ui.titles(), QStringList{QLatin1String(UnsendableValueTitle)});
        QVERIFY(ui.texts().first().contains(QStringLiteral("MacroCode(4)")));
    }

    void namedSenders() {
        test::ManualClock clock;
        test::ScriptedUi ui;
        test::AirRecorder air;
        M.Terminator = QStringLiteral("D");
        M.RcvMacroActive[3] = QStringLiteral("5");
        M.RcvMacroInactive[3] = QStringLiteral("61");
        DTMFSendRcvMacros(3);
        // After *2113 the first command has 1 and the active value 5, the second 0 and the
        // inactive value 61. Both end with D, the terminator set above.
        QCOMPARE(air.keys(), QStringLiteral("*211315D*2113061D"));
        air.clear();
        DTMFSendEraseAllMacros();
        DTMFSendEraseAll4006();
        DTMFSendReset();
        QCOMPARE(air.keys(), QStringLiteral("*400499D*400699D*21999D"));
        air.clear();
        DTMFSendPortUnlock(QStringLiteral("1234"));
        DTMFSendLock(QStringLiteral("77"));
        DTMFSendTerminator(QStringLiteral("#"));
        // The new terminator is itself followed by the old one: *9020# and then D. The call leaves
        // M.Terminator alone, which is why D still counts as the one in use below.
        QCOMPARE(air.keys(), QStringLiteral("*90001234D*901077D*9020#D"));
        // Sending the terminator already in use would end the command before its value.
        air.clear();
        DTMFSendTerminator(QStringLiteral("D"));
        QCOMPARE(air.keys(), QString());
        QVERIFY(ui.boxes.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCommandSet)
#include "test_command_set.moc"
