// Every editor and each control that chooses what it shows (an element or a tab page): an
// invalid value typed into a box stays where it was typed, whether the user then turns the
// wheel over the selector, reaches it with Tab and the arrow keys, or clicks it. Neither Apply
// (its button, or the public DoApply as if the focus had gone astray), a saved database nor a
// changes-only upload to the simulated controller ever holds the invalid value; once mended,
// the value reaches all three.

#include "link/command_set.h"
#include "link/upload.h"
#include "model/key_registry.h"
#include "model/tables/program_init.h"
#include "shell/widgets/editor_factory.h"
#include "storage/file_load.h"
#include "storage/file_write.h"
#include "storage/ini.h"
#include "tests/editors/window_driver.h"
#include "tests/link/test_serial_fixture.h"

#include <QComboBox>
#include <QTabWidget>

using namespace kvx;
using test::WindowDriver;

namespace {

// Searches the keys linearly and hands back a copy of the matching element. An unknown name aborts
// the whole run through qFatal, so a misspelt key in the case table cannot pass as an empty value.
KeyElement keyNamed(const QString& name) {
    for (const KeyElement& e : KeysInWriteOrder(true))
        if (e.keyName() == name) return e;
    qFatal("no database key %s", qPrintable(name));
}

// The command lines that would carry the key's value if the model held `value`.
QStringList linesCarrying(const QString& key, const QString& value) {
    // The KeyElement is a temporary that dies at the end of this statement, so the reference is
    // good only because value() refers to storage outside it. Writing through it changes the model
    // itself.
    QString& held = keyNamed(key).value();
    const QString kept = held;
    // The model is borrowed: the commands are rendered with the trial value in place and the old
    // value is put back below. An early return between the two would leave the trial value in the
    // model.
    held = value;
    QStringList lines;
    // Elements are numbered from 1 up to and including the count. A line holding the key in two of
    // its values is listed twice, which does no harm because callers just test membership or
    // emptiness.
    for (const CommandRow& row : CommandCatalogue())
        for (int n = 1; n <= CommandElementCount(row); ++n)
            for (const Command& c : RenderCommand(row, n))
                for (const Command::Value& v : c.values)
                    if (v.name == key) lines.append(c.line());
    held = kept;
    return lines;
}

// The lines a changes-only upload sends.
QStringList uploadChanges(test::SimulatedLink& link) {
    // Emptied first, so that the lines returned belong to this upload and not to one before it.
    link.port.written.clear();
    fSendUpdate(false);
    QStringList lines;
    // A single write may hold several lines, each ended by a carriage return. The split leaves an
    // empty piece after the last one ("X\r" gives "X" and ""), which is dropped.
    for (const QByteArray& bytes : link.port.written)
        for (const QByteArray& line : bytes.split('\r'))
            if (!line.isEmpty()) lines.append(QString::fromLatin1(line));
    return lines;
}

// Reads the value back from the database file, not from the model, so it shows what FileWrite put
// on disk. M.DatFileName must already name the row's own copy.
QString saved(const QString& key) {
    return ReadSetting(QString::fromLatin1(keyNamed(key).key->section), key, M.DatFileName);
}

// The way the user goes from the box to the selector. Each value has its own case in the test's
// switch, and the three differ in whether the focus leaves the box.
enum class Method { Wheel, Keys, Click };

} // namespace

// Both types travel through QTest's data columns as QVariant, which needs them declared as
// metatypes. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(EditorId)
Q_DECLARE_METATYPE(Method)

class TestSelectors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { InitProgram(); }

    void anInvalidValueStaysWhereItWasTyped_data() {
        QTest::addColumn<EditorId>("editor");
        QTest::addColumn<QString>("selector"); // a combo box, or "SSTab1" for the tab bar
        QTest::addColumn<int>("page");         // the page the selector and box are on; -1 none
        QTest::addColumn<QString>("field");
        // The index that picks one box among those sharing the field name. It need not be the
        // number in the warning: ShortMacroSet 41 is reported as Macro 81, and ShortMacroCodeSet
        // 42 as Macro Code 82.
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("invalid");
        QTest::addColumn<QString>("valid");
        QTest::addColumn<QString>("key"); // and what the database would hold for each
        // Differs from the typed text where the editor reshapes it: "12E" would be stored as "1 2
        // E", and "1465X" as "1465X2". Searching for the typed form would miss such a value.
        QTest::addColumn<QString>("invalidStored");
        QTest::addColumn<QString>("validStored");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Method>("method");

        // Each row needs a fixture value unlike both of its stored forms, an invalid text that can
        // be typed in full, and a key that some command carries. The test checks these conditions
        // before relying on them.
        const struct {
            const char* name;
            EditorId editor;
            const char* selector;
            int page;
            const char* field;
            int control;
            const char* invalid;
            const char* valid;
            const char* key;
            const char* invalidStored;
            const char* validStored;
            const char* title;
        } cases[] = {
            {"Timers port", EditorId::Timers, "SSTab1", -1, "HangTimer1", 1, "999", "99",
             "HangTime1(1)", "999", "99", "Port 1: Hang Timer"},
            {"Courtesy tone", EditorId::Courtesy, "CTSet1", -1, "Delay1Set", 0, "10001", "9000",
             "P1Delay1(1)", "10001", "9000", "WhichPort 1: Delay1"},
            {"Macros page", EditorId::Macros, "SSTab1", -1, "MacroSet", 4, "999", "104", "Macro(4)",
             "999", "104", "Macro 4"},
            {"Macros port restriction", EditorId::Macros, "MacroNum", 6, "ShortMacroSet", 41, "999",
             "404", "ShortMacro(41)", "999", "404", "Macro 81"},
            {"Macros receiver port", EditorId::Macros, "RcvMacroPortSet", 6, "ShortMacroCodeSet",
             42, "123456789", "12345", "ShortMacroCode(42)", "123456789", "12345", "Macro Code 82"},
            {"Scheduler setpoint", EditorId::Scheduler, "SetPointNumSet", -1, "ClockCorrectionSet",
             0, "A99", "A7", "ClockCorrection", "A99", "A7", "Clock Corrections"},
            {"Analog channel", EditorId::Analog, "SSTab1", -1, "RealLowSetting", 1, "40000", "400",
             "RealLow(1)", "40000", "400", "Real Low"},
            {"Analog alarm", EditorId::Analog, "MeterAlarmNumSet", 8, "MeterSetPointSet", 0,
             "35001", "34000", "MeterSetPoint(1)", "35001", "34000", "Meter Trip Value"},
            {"ID port", EditorId::ID, "SSTab1", -1, "VoiceID1Set", 1, "HELLO XYZZY", "HELLO",
             "VoiceID1(1)", "HELLO XYZZY", "HELLO", "Voice ID1 Port 1"},
            {"Messages page", EditorId::MessageMacros, "SSTab1", -1, "MessageSet", 1, "XYZZY",
             "HELLO HELLO", "MessageMacro(1)", "XYZZY", "HELLO HELLO", "Message Macro 1"},
            {"DTMF page", EditorId::DTMF, "SSTab1", -1, "DTMFSet", 1, "12E", "123", "DTMF(1)",
             "1 2 E", "1 2 3", "DTMF Memory 1"},
            {"Alarms alarm", EditorId::Alarms_Remote, "AlarmNumSet", -1, "RemoteBasePrefixSet", 0,
             "1234567", "A2", "RemoteBasePrefix", "1234567", "A2", "Remote Base Prefix"},
            {"Alarms memory", EditorId::Alarms_Remote, "OtherMemoryNum", -1, "OtherFreqStringSet",
             0, "1465X", "146520", "FreqString(1)", "1465X2", "1465202", "Remote Base Frequency"},
            {"Special codes autodial slot", EditorId::SpecialCodes, "AutoDialSlotSet", -1,
             "APPrefixSet", 0, "123456789", "98", "APPrefix", "123456789", "98",
             "Autopatch Prefix"},
        };
        // Crosses the 14 cases with the three methods, giving 42 rows with names such as "Timers
        // port, wheel".
        for (const auto& c : cases)
            for (const auto& [method, how] :
                 {std::pair{Method::Wheel, "wheel"}, std::pair{Method::Keys, "keys"},
                  std::pair{Method::Click, "click"}})
                QTest::addRow("%s, %s", c.name, how)
                    << c.editor << c.selector << c.page << c.field << c.control << c.invalid
                    << c.valid << c.key << c.invalidStored << c.validStored << c.title << method;
    }
    void anInvalidValueStaysWhereItWasTyped() {
        QFETCH(EditorId, editor);
        QFETCH(QString, selector);
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(int, control);
        QFETCH(QString, invalid);
        QFETCH(QString, valid);
        QFETCH(QString, key);
        QFETCH(QString, invalidStored);
        QFETCH(QString, validStored);
        QFETCH(QString, title);
        QFETCH(Method, method);

        test::SimulatedLink link;
        // Every row edits and saves its own copy, so the shared fixture stays as it is and rows do
        // not affect one another.
        const QString dat = link.home.file(QStringLiteral("kd900.dat"));
        QVERIFY(QFile::copy(test::fixture(QStringLiteral("commands/upload.dat")), dat));
        // The copy takes over the fixture's permissions. If that was read-only, the FileWrite
        // calls below could not replace its contents.
        QFile::setPermissions(dat, QFile::ReadOwner | QFile::WriteOwner);
        M.DatFileName = dat;
        FileLoad();
        QVERIFY(M.DatFileLoaded);
        M.ComPort = 1;
        M.SerialDelay = 0;
        const QString stored = keyNamed(key).value();
        // If the fixture already held either value, an unchanged model would look the same as an
        // accepted edit, and the mended value would be no change for the upload to send.
        QVERIFY(stored != invalidStored && stored != validStored);
        // Worked out before the editor opens, because linesCarrying alters the model for a moment.
        // An empty list would let the later loop over it pass without checking anything.
        const QStringList forbidden = linesCarrying(key, invalidStored);
        QVERIFY(!forbidden.isEmpty());

        WindowDriver d(editor);
        auto* tabs = d.child<QTabWidget>(QStringLiteral("SSTab1"));
        if (page >= 0) d.clickTab(tabs, page);
        // A null combo stands for the tab bar from here on. The chooser, the index shown and the
        // key or click used all follow from it.
        auto* combo = selector == QLatin1String("SSTab1") ? nullptr : d.child<QComboBox>(selector);
        QWidget* chooser = combo ? static_cast<QWidget*>(combo) : tabs->tabBar();
        const auto onShow = [&] { return combo ? combo->currentIndex() : tabs->currentIndex(); };
        QLineEdit* box = d.box(field, control);
        QVERIFY(box);
        const int shown = onShow();
        d.type(box, invalid);
        // Typing alone raises no warning; the check belongs to leaving the box.
        QVERIFY(d.ui.boxes.isEmpty());

        switch (method) {
        case Method::Wheel:
            d.wheel(chooser, -1);
            QVERIFY(d.ui.boxes.isEmpty()); // the focus never left the box
            break;
        case Method::Keys:
            // Towards the selector with Tab; the box is checked on the first step.
            for (int i = 0; i < 40 && d.focus() != chooser && d.ui.boxes.isEmpty(); ++i)
                d.key(Qt::Key_Tab);
            // Sent even though the refusal should have returned the focus to the box. Had the
            // selector kept the focus, this key would change its choice and the index comparison
            // below would fail.
            d.key(combo ? Qt::Key_Down : Qt::Key_Right);
            QCOMPARE(d.ui.titles(), QStringList{title});
            break;
        case Method::Click:
            if (combo)
                d.click(combo);
            else
                d.clickTab(tabs, (tabs->currentIndex() + 1) % tabs->count());
            // Works like the arrow in the Keys case: a selector left with the focus, or a list
            // left open, would react to it. Exactly one warning must have appeared by then.
            d.key(Qt::Key_Down);
            QCOMPARE(d.ui.titles(), QStringList{title});
            break;
        }
        // (The DTMF memory's check spaces its keys out.)
        const auto showsInvalid = [&] {
            // remove() edits in place, so both sides are copied first. "1 2 E" in the box and
            // "12E" as typed both become "12E" and match.
            return QString(box->text()).remove(QLatin1Char(' ')) ==
                   QString(invalid).remove(QLatin1Char(' '));
        };
        QCOMPARE(onShow(), shown);
        QVERIFY(showsInvalid());
        QCOMPARE(d.focus(), box);

        // Apply cannot be clicked past the box; Apply run anyhow copies nothing.
        d.ui.boxes.clear();
        // The click takes the focus from the box, whose check refuses it. One warning and no
        // "APPLY FAIL" shows that Apply itself did not run.
        d.click(d.button(QStringLiteral("Apply")));
        QCOMPARE(d.ui.titles(), QStringList{title});
        // Called directly, no focus change comes first, so DoApply has to find the bad value
        // itself. The list still holds the click's warning, hence the title twice and then "APPLY
        // FAIL".
        d.window->DoApply();
        QCOMPARE(d.ui.titles(), (QStringList{title, title, QStringLiteral("APPLY FAIL")}));
        QCOMPARE(keyNamed(key).value(), stored);
        QCOMPARE(onShow(), shown);
        QVERIFY(showsInvalid());
        QCOMPARE(d.focus(), box);

        QCOMPARE(FileWrite(), 0);
        QCOMPARE(saved(key), stored);
        const QStringList sent = uploadChanges(link);
        // No forbidden line may be sent at all, whereas for the mended value below one matching
        // line is enough.
        for (const QString& line : forbidden) QVERIFY2(!sent.contains(line), qPrintable(line));

        // Mended, the value goes through the same three.
        d.ui.boxes.clear();
        d.type(box, valid);
        d.click(d.button(QStringLiteral("Apply")));
        // (Alarms warns of the fixture's partly set memories on every Apply.)
        QVERIFY(!d.ui.titles().contains(title));
        QVERIFY(!d.ui.titles().contains(QStringLiteral("APPLY FAIL")));
        QCOMPARE(keyNamed(key).value(), validStored);
        QCOMPARE(FileWrite(), 0);
        QCOMPARE(saved(key), validStored);
        const QStringList mended = uploadChanges(link);
        QStringList carried;
        // The model already holds this value, so the swap inside linesCarrying changes nothing.
        // The result is the set of lines that could have carried it.
        for (const QString& line : linesCarrying(key, validStored))
            if (mended.contains(line)) carried.append(line);
        QVERIFY(!carried.isEmpty());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestSelectors)
#include "test_selectors.moc"
