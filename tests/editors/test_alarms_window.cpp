// The Alarms window through its real widgets: the logic alarm on show, the remote base radio
// and prefix, the remote base memories with their checks and options, Apply's Yaesu rule and
// partly-set memory warning, and Cancel Changes.

#include "editors/alarms/widgets/alarms_window.h"
#include "model/tables/program_init.h"
#include "tests/editors/window_driver.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

using namespace kvx;
using kvx::test::WindowDriver;

namespace {

// The model's text for a memory field that has not been set; the window shows it as an empty box
// or as no option chosen.
const QString None = QStringLiteral("NONE");

// Fills the global model that the window reads as it loads, so it has to run before the window is
// created. Numbers in the model are text, and macro numbers have two digits.
void loadAlarmsModel(bool hasRTC) {
    ClearAllData();
    M.HasRTC = hasRTC;
    for (int i = 1; i <= 5; ++i) {
        // Alarms 1, 3 and 5 are on, 2 and 4 are off.
        M.Alarm[i] = QString::number(i % 2);
        M.AlarmLowMacroNum[i] = QStringLiteral("0") + QString::number(i);
        M.AlarmHighMacroNum[i] = QStringLiteral("1") + QString::number(i);
    }
    M.RadioType = QStringLiteral("1");
    M.YaesuType = QStringLiteral("0");
    M.RemoteBasePrefix = QStringLiteral("0");
    for (int i = 1; i <= RemoteMemoryMax; ++i) {
        // Memories 1 to 10 must be set, so they are. Memory 12 is the one set among the optional
        // ones, and the tests use 15, 20 and 30 as unset memories.
        const bool set = i <= 10 || i == 12;
        // Six digits of frequency and one offset digit share a string: memory 3 holds "146503" and
        // 3 % 3 + 1 = 1, together "1465031". The digits 1, 2 and 3 are Minus, Simplex and Plus.
        M.FreqString[i] = set ? QStringLiteral("1465%1").arg(i, 2, 10, QLatin1Char('0')) +
                                    QString::number(i % 3 + 1)
                              : None;
        M.CTCSS[i] = set ? QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) : None;
        M.CTCSSMode[i] = set ? QString::number(i % 3) : None;
        M.RadioMode[i] = set ? QString::number(i % 5 + 1) : None;
    }
    // The prefix checks rely on this pair: '#' is the terminator in use, and no new one is waiting
    // to be uploaded.
    M.Terminator = QStringLiteral("#");
    M.NewTerminator.clear();
    M.DatFileLoaded = true;
}

} // namespace

class TestAlarmsWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowDriver> d;
    // The cast holds because open() creates no other editor than Alarms_Remote. This and the
    // helpers below need open() to have run, since `d` is null before it.
    AlarmsWindow* window() const { return static_cast<AlarmsWindow*>(d->window.get()); }
    AlarmsRemoteLogic& logic() const { return window()->alarms(); }
    QLineEdit* frequency() const { return d->box(QStringLiteral("OtherFreqStringSet")); }
    QLineEdit* ctcss() const { return d->box(QStringLiteral("OtherCTCSSSet")); }
    QLineEdit* prefix() const { return d->box(QStringLiteral("RemoteBasePrefixSet")); }
    QRadioButton* option(const char* name) const {
        return d->child<QRadioButton>(QString::fromLatin1(name));
    }
    QGroupBox* frame(const char* name) const {
        return d->child<QGroupBox>(QString::fromLatin1(name));
    }
    // The names of the options that are on, in the order of the three frames.
    QStringList optionsOn() const {
        QStringList on;
        // The search covers the whole window, so one list shows the offset, CTCSS mode and radio
        // mode together. A memory with nothing set gives an empty list.
        for (QRadioButton* b : window()->findChildren<QRadioButton*>())
            if (b->isChecked()) on.append(b->objectName());
        return on;
    }
    // The number has to be on offer in the list: above 10 that takes a window opened with the RTC
    // option.
    void showMemory(int n) const {
        QVERIFY(d->choose(window()->OtherMemoryNum(), QString::number(n)));
    }
    // The model is filled first because the window takes its values from M while it is being
    // created. Changes a test makes to M afterwards are not part of what was loaded.
    void open(bool hasRTC = true) {
        loadAlarmsModel(hasRTC);
        d = std::make_unique<WindowDriver>(EditorId::Alarms_Remote);
    }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // Runs after each test function and each data row, so the window is gone before the next
    // open() rewrites the model it works on.
    void cleanup() { d.reset(); }

    void loadShowsAlarmOneAndMemoryOneAllBlack() {
        open();
        QCOMPARE(window()->windowTitle(), QStringLiteral("Alarms"));
        QCOMPARE(window()->AlarmNumSet()->currentText(), QStringLiteral("1"));
        QVERIFY(d->child<QCheckBox>(QStringLiteral("LogicAlarmEnabled"))->isChecked());
        QCOMPARE(d->combo(QStringLiteral("UseLowMacroSet"))->currentText(), QStringLiteral("1"));
        QCOMPARE(d->combo(QStringLiteral("UseHighMacroSet"))->currentText(), QStringLiteral("11"));
        QCOMPARE(d->combo(QStringLiteral("RadioType"))->currentText(),
                 QStringLiteral("Kenwood Serial"));
        QCOMPARE(d->combo(QStringLiteral("YaesuType"))->currentText(), QStringLiteral("Non-Yaesu"));
        // The model list can be used just with the radio type Yaesu, and the fixture loads Kenwood
        // Serial.
        QVERIFY(!d->combo(QStringLiteral("YaesuType"))->isEnabled());
        // A stored prefix of "0" means that there is none, and the box says so in words.
        QCOMPARE(prefix()->text(), QStringLiteral("No Prefix"));
        QCOMPARE(window()->OtherMemoryNum()->count(), 40);
        QCOMPARE(frequency()->text(), QStringLiteral("146501")); // offset digit 2 is Simplex
        QCOMPARE(ctcss()->text(), QStringLiteral("01"));
        // Memory 1 holds offset 1 % 3 + 1 = 2, CTCSS mode 1 % 3 = 1 and radio mode 1 % 5 + 1 = 2,
        // which are these three buttons.
        QCOMPARE(optionsOn(), (QStringList{"OtherSimplex", "OtherEncode", "USBSet"}));
        QVERIFY(d->allBlack());
        // -1 means that no edit is pending.
        QCOMPARE(M.AlarmsRemotePendingEdit, -1);

        showMemory(15); // nothing set
        QCOMPARE(frequency()->text(), QString());
        QCOMPARE(ctcss()->text(), QString());
        QVERIFY(optionsOn().isEmpty());
        QCOMPARE(M.AlarmsRemotePendingEdit, -1);
    }

    // A row types into one field of a memory and leaves it. `shown` is the field's text
    // afterwards, and an empty `title` means that the entry is accepted without a message.
    void memoryChecks_data() {
        QTest::addColumn<int>("memory");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("frequency required")
            << 4 << "OtherFreqStringSet"
            << ""
            << ""
            << "Remote Base Frequency"
            << "Remote Base Memory 4\r\nRemote Base Memory: "
               "Frequency is required for Remote Base Memories 1-10";
        QTest::newRow("frequency unset above 10") << 12 << "OtherFreqStringSet"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "";
        // Short entries are filled with zeros on the left up to six digits.
        QTest::newRow("short frequency padded") << 4 << "OtherFreqStringSet"
                                                << "1465"
                                                << "001465"
                                                << ""
                                                << "";
        // Eight digits are neither cut nor refused.
        QTest::newRow("long frequency kept") << 4 << "OtherFreqStringSet"
                                             << "14652512"
                                             << "14652512"
                                             << ""
                                             << "";
        QTest::newRow("frequency not numeric") << 12 << "OtherFreqStringSet"
                                               << "146.52"
                                               << "146.52"
                                               << "Remote Base Frequency"
                                               << "Remote Base Memory 12\r\nRemote Base Memory: "
                                                  "Frequency is invalid.  Must be numeric";
        QTest::newRow("ctcss padded") << 4 << "OtherCTCSSSet"
                                      << "7"
                                      << "07"
                                      << ""
                                      << "";
        const QString badCode = QStringLiteral(
            "Remote Base Memory: CTCSS code invalid, must be between numeric and must be valid "
            "for the radio");
        // The code is numeric and has two digits, so this row reaches the check of the value
        // itself.
        QTest::newRow("ctcss 50") << 4 << "OtherCTCSSSet"
                                  << "50"
                                  << "50"
                                  << "Remote Base CTCSS"
                                  << "Remote Base Memory 4\r\n" + badCode;
        // Memory 15 may stay unset, but what is typed there is checked as strictly as in memories
        // 1 to 10.
        QTest::newRow("ctcss letters") << 15 << "OtherCTCSSSet"
                                       << "1a"
                                       << "1a"
                                       << "Remote Base CTCSS"
                                       << "Remote Base Memory 15\r\n" + badCode;
        QTest::newRow("ctcss required") << 10 << "OtherCTCSSSet"
                                        << ""
                                        << ""
                                        << "Remote Base CTCSS"
                                        << "Remote Base Memory 10\r\nRemote Base Memory: CTCSS is "
                                           "required for Remote Base Memories 1-10";
        QTest::newRow("ctcss unset above 10") << 12 << "OtherCTCSSSet"
                                              << ""
                                              << ""
                                              << ""
                                              << "";
    }
    void memoryChecks() {
        QFETCH(int, memory);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        open();
        showMemory(memory);
        QLineEdit* b = d->box(field);
        // Moving on to the prefix box is what sets off the check. An accepted entry leaves the
        // focus there, and a refused one brings it back to the field.
        d->enter(b, typed, prefix());
        // QTEST fetches the named column itself, so `shown` and `text` have no QFETCH above.
        QTEST(b->text(), "shown");
        if (title.isEmpty()) {
            QVERIFY(d->ui.boxes.isEmpty());
            QCOMPARE(d->focus(), prefix());
        } else {
            QCOMPARE(d->ui.titles(), QStringList{title});
            QTEST(d->ui.texts().first(), "text");
            QCOMPARE(d->focus(), b);
            // The memory cannot be changed past the refused field.
            QVERIFY(!d->choose(window()->OtherMemoryNum(), QStringLiteral("1")));
            QCOMPARE(logic().CurrentMemory, memory);
        }
        // Red marks a difference from the stored value and not an error, so it holds for accepted
        // and refused entries alike. The rows are chosen so that their text differs from what was
        // loaded.
        QVERIFY(d->isRed(b));
    }

    void prefixChecks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("newTerminator");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        const QString invalid = QStringLiteral("Remote Base Setup: Remote Base Prefix is invalid.  "
                                               "Must be 1-5 valid DTMF characters");
        // An emptied box does not go back to "No Prefix" but takes "A7", which Apply then stores.
        QTest::newRow("emptied") << ""
                                 << ""
                                 << "A7"
                                 << "" << true;
        // Blanks at the ends are dropped and letters become capitals before the check.
        QTest::newRow("lower case") << " ab1 "
                                    << ""
                                    << "AB1"
                                    << "" << true;
        QTest::newRow("five keys") << "12345"
                                   << ""
                                   << "12345"
                                   << "" << true;
        QTest::newRow("six keys") << "123456"
                                  << ""
                                  << "123456" << invalid << false;
        // DTMF has the letters A to D, so E is no key although the length is fine.
        QTest::newRow("not a key") << "12E"
                                   << ""
                                   << "12E" << invalid << false;
        // The terminator in use brings a warning and the prefix is still accepted; the one about
        // to be uploaded, in the next row, is refused.
        QTest::newRow("current terminator warns")
            << "1#"
            << ""
            << "1#"
            << "*** WARNING  WARNING  WARNING ***\r\nThe Remote Base Prefix string contains the "
               "character that is presently defined as your DTMF Terminator ('#')\r\n\r\nChange "
               "the Terminator before trying to upload the new Remote Base Prefix or else change "
               "the Remote Base Terminator\r\nFailure to do so will result in loss of your new "
               "Remote Base Prefix"
            << true;
        // Both sides are in lower case here and the message names 'C', so the case of the waiting
        // terminator makes no difference.
        QTest::newRow("new terminator refused")
            << "1c"
            << "c"
            << "1C"
            << "The Remote Base Prefix string may not contain the character that is going to be "
               "uploaded to the controller as your new Terminator Digit ('C')"
            << false;
        QTest::newRow("other new terminator") << "1c"
                                              << "D"
                                              << "1C"
                                              << "" << true;
    }
    void prefixChecks() {
        QFETCH(QString, newTerminator);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        open();
        // Set after open(), which clears it, and before the box is left, which is when the prefix
        // is checked against it.
        M.NewTerminator = newTerminator;
        d->enter(prefix(), typed, ctcss());
        QTEST(prefix()->text(), "shown");
        if (text.isEmpty()) {
            QVERIFY(d->ui.boxes.isEmpty());
        } else {
            QCOMPARE(d->ui.titles(), QStringList{"Remote Base Prefix"}); // once
            QCOMPARE(d->ui.texts().first(), text);
        }
        QCOMPARE(d->focus(), accepted ? static_cast<QWidget*>(ctcss()) : prefix());
        // Apply must not let a refused prefix through: the box still shows "123456", say, while
        // the model keeps "0" and its changed flag stays off.
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.RemoteBasePrefix == prefix()->text(), accepted);
        QCOMPARE(M.RemoteBasePrefixChanged, accepted);
    }

    // The offset is edited apart from the frequency and stored with it.
    void offsetAndFrequencyAreStoredTogether() {
        open();
        showMemory(3); // "146503" and 1, Minus
        QCOMPARE(optionsOn().first(), QStringLiteral("OtherMinus"));
        d->click(option("OtherPlus"));
        // The frame carries the mark for its options, so the button that was clicked stays black.
        QVERIFY(d->isRed(frame("OffsetFrame")));
        QVERIFY(!d->isRed(option("OtherPlus")));
        // An edit made by a click sets this to 0, while an edit typed into a box sets it to 1.
        QCOMPARE(M.AlarmsRemotePendingEdit, 0);
        showMemory(4);
        // The mark belongs to the memory on show. The edit of memory 3 is still held, as the Apply
        // below proves.
        QVERIFY(!d->isRed(frame("OffsetFrame")));
        d->enter(frequency(), QStringLiteral("44750"), ctcss());
        // Set to true so that Apply can be seen to clear it.
        M.DataSaved = true;

        d->click(d->button(QStringLiteral("Apply")));
        QVERIFY(d->ui.boxes.isEmpty());
        // Plus puts 3 in the last place, behind the untouched "146503".
        QCOMPARE(M.FreqString[3], QStringLiteral("1465033"));
        // "44750" is filled up to "044750" and joined with the offset digit memory 4 already had,
        // 4 % 3 + 1 = 2.
        QCOMPARE(M.FreqString[4], QStringLiteral("0447502"));
        QVERIFY(M.RemoteMemoryChanged);
        QVERIFY(!M.DataSaved);
        QVERIFY(!M.RadioTypeChanged && !M.RemoteBasePrefixChanged);
        QCOMPARE(logic().CurrentMemory, 4);
        QCOMPARE(frequency()->text(), QStringLiteral("044750"));
        QVERIFY(d->allBlack());
    }

    void yaesuModelFollowsTheRadioType() {
        open();
        QComboBox* radio = d->combo(QStringLiteral("RadioType"));
        QComboBox* yaesu = d->combo(QStringLiteral("YaesuType"));
        QVERIFY(d->choose(radio, QStringLiteral("Yaesu")));
        QVERIFY(yaesu->isEnabled());
        QVERIFY(d->choose(yaesu, QStringLiteral("FT-857")));
        QVERIFY(d->isRed(yaesu));
        // Leaving Yaesu also takes back the model that was chosen. It returns to the stored
        // Non-Yaesu, so the red mark goes as well.
        QVERIFY(d->choose(radio, QStringLiteral("Icom")));
        QVERIFY(!yaesu->isEnabled());
        QCOMPARE(yaesu->currentText(), QStringLiteral("Non-Yaesu"));
        QVERIFY(!d->isRed(yaesu));

        // A Yaesu radio needs its model: nothing is applied, the radio type gets the focus.
        QVERIFY(d->choose(radio, QStringLiteral("Yaesu")));
        // This edit is valid in itself and shows that a refused Apply stores no part of the
        // changes.
        d->enter(prefix(), QStringLiteral("12"), ctcss());
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(d->ui.titles(), QStringList{"Yaesu Type"});
        QCOMPARE(d->ui.texts(), QStringList{"Yaesu Type required with Radio Type: Yaesu"});
        QCOMPARE(d->focus(), radio);
        QCOMPARE(M.RadioType, QStringLiteral("1"));
        QCOMPARE(M.RemoteBasePrefix, QStringLiteral("0"));
        QVERIFY(!M.RadioTypeChanged && !M.RemoteBasePrefixChanged);
        // The edits are still waiting, so the second Apply needs no more than the missing model.
        QVERIFY(M.AlarmsRemotePendingEdit != -1);

        QVERIFY(d->choose(yaesu, QStringLiteral("FT-100D")));
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.RadioType, QStringLiteral("3"));
        QCOMPARE(M.YaesuType, QStringLiteral("1"));
        QVERIFY(M.RadioTypeChanged);
    }

    // A memory partly set is applied after a warning that names every such memory.
    void partlySetMemoriesWarnThenApply() {
        open();
        showMemory(12);
        // Memory 12 may be left without a frequency, so the box accepts this and the gap shows up
        // at Apply.
        d->enter(frequency(), QString(), ctcss()); // its CTCSS stays set
        showMemory(20);
        // Memory 20 was unset, so its CTCSS is now the one part that has a value.
        d->enter(ctcss(), QStringLiteral("5"), prefix());
        M.DataSaved = true;
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(d->ui.titles(), QStringList{"Remote Base Error"});
        // The example in the message is memory 20, the last one found, while the list at the end
        // names both.
        QCOMPARE(d->ui.texts().first(),
                 QStringLiteral("WARNING\r\n\r\nData for Remote Base Memories is inconsistent.  "
                                "Some of the parameters for a memory have been entered and some "
                                "have not been entered (value of 'NONE').\r\nFor example: \r\n"
                                "Remote Base Memory = 20\r\n  Freq = 'NONE'\r\n  Offset = "
                                "'NONE'\r\n  CTCSS = '05'\r\n  CTCSS Mode = 'NONE'\r\n  Radio "
                                "Mode = 'NONE'\r\n\r\nData for the following Remote Base "
                                "Memories is inconsistent and data for these individual memories "
                                "will not be uploaded to the controller:\r\n12, 20"));
        // The frequency and its offset share one string, so emptying the frequency drops the
        // offset digit 1 that was stored with it.
        QCOMPARE(M.FreqString[12], None);
        QCOMPARE(M.CTCSS[12], QStringLiteral("12"));
        QCOMPARE(M.CTCSS[20], QStringLiteral("05"));
        QVERIFY(M.RemoteMemoryChanged);
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.AlarmsRemotePendingEdit, -1);
    }

    // A frequency typed into a memory whose offset was never chosen is kept as typed, "NONE" in
    // the offset's place: the memory is reported partly set, saved, and shown again as typed.
    void aFrequencyWithoutAnOffsetIsKept() {
        open();
        showMemory(30);
        d->enter(frequency(), QStringLiteral("146520"), ctcss());
        d->enter(ctcss(), QStringLiteral("3"), prefix());
        // With the CTCSS mode and radio mode chosen, the offset is the one part still missing.
        d->click(option("OtherEncode"));
        d->click(option("FMSet"));
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(d->ui.titles(), QStringList{"Remote Base Error"});
        QVERIFY(d->ui.texts().first().contains(QStringLiteral("  Freq = '146520'\r\n  Offset = "
                                                              "'NONE'\r\n")));
        QVERIFY(d->ui.texts().first().endsWith(QStringLiteral("controller:\r\n30")));
        // "NONE" takes the place of the offset digit, so the string is longer than seven
        // characters, and reading it back has to split it after the sixth.
        QCOMPARE(M.FreqString[30], QStringLiteral("146520NONE"));
        QCOMPARE(M.CTCSS[30], QStringLiteral("03"));
        QVERIFY(M.RemoteMemoryChanged);
        QCOMPARE(frequency()->text(), QStringLiteral("146520"));
        for (const char* offset : {"OtherMinus", "OtherSimplex", "OtherPlus"})
            QVERIFY(!option(offset)->isChecked());
        QVERIFY(d->allBlack());

        // Once its offset is chosen the memory is whole.
        d->click(option("OtherPlus"));
        d->click(d->button(QStringLiteral("Apply")));
        // The single box is the one from the first Apply; the second brought no warning.
        QCOMPARE(d->ui.boxes.size(), 1);
        QCOMPARE(M.FreqString[30], QStringLiteral("1465203"));
    }

    void alarmEditsApplyPerAlarm() {
        open();
        QVERIFY(d->choose(window()->AlarmNumSet(), QStringLiteral("2")));
        auto* enabled = d->child<QCheckBox>(QStringLiteral("LogicAlarmEnabled"));
        QVERIFY(!enabled->isChecked());
        // The click goes near the left edge, where the check mark is, because the middle of a wide
        // check box can lie outside the part that reacts.
        d->click(enabled, {8, enabled->height() / 2});
        QVERIFY(enabled->isChecked());
        QVERIFY(d->isRed(enabled));
        QVERIFY(d->choose(d->combo(QStringLiteral("UseHighMacroSet")), QStringLiteral("7")));
        QVERIFY(d->choose(window()->AlarmNumSet(), QStringLiteral("3")));
        // Alarm 3 is on as well, but that is its stored value, so the mark goes when it is shown.
        QVERIFY(!d->isRed(enabled));
        QCOMPARE(M.AlarmsRemotePendingEdit, 0);
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.Alarm[2], QStringLiteral("1"));
        QCOMPARE(M.AlarmHighMacroNum[2], QStringLiteral("07"));
        // The edits must mark alarm 2 and no other, and its low macro was not touched. A flag
        // raised too widely would fail here.
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(M.AlarmChanged[i], i == 2);
            QCOMPARE(M.AlarmHighMacroNumChanged[i], i == 2);
            QVERIFY(!M.AlarmLowMacroNumChanged[i]);
        }
        QCOMPARE(window()->AlarmNumSet()->currentText(), QStringLiteral("3"));
    }

    // Showing another alarm or memory is no edit: a pending text edit stays pending.
    void choosingWhatToShowKeepsThePendingEdit() {
        open();
        d->enter(prefix(), QStringLiteral("9"), ctcss());
        QCOMPARE(M.AlarmsRemotePendingEdit, 1);
        QVERIFY(d->choose(window()->AlarmNumSet(), QStringLiteral("4")));
        QVERIFY(d->choose(window()->OtherMemoryNum(), QStringLiteral("7")));
        QCOMPARE(M.AlarmsRemotePendingEdit, 1);
    }

    // An unrelated Apply leaves the stored "no prefix" alone.
    void noPrefixSurvivesAnUnrelatedApply() {
        open();
        // The focus enters the box and leaves it with "No Prefix" still in place. Those words must
        // not be checked as a prefix, stored, or replaced by "A7".
        d->click(prefix());
        d->click(option("AMSet"));
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.RemoteBasePrefix, QStringLiteral("0"));
        QVERIFY(!M.RemoteBasePrefixChanged);
        QCOMPARE(prefix()->text(), QStringLiteral("No Prefix"));
        // AM is radio mode 5. Finding it in the model proves that Apply did its work and the
        // prefix was left out on purpose.
        QCOMPARE(M.RadioMode[1], QStringLiteral("5"));
    }

    void withoutTheRTCOption() {
        open(false);
        QCOMPARE(window()->OtherMemoryNum()->count(), 10);
        // The window loaded while this was "12", so an Apply that wrote back memories above 10
        // would replace the 33.
        M.CTCSS[12] = QStringLiteral("33"); // stands for any value the window never shows
        showMemory(10);
        d->enter(ctcss(), QStringLiteral("9"), prefix());
        d->click(d->button(QStringLiteral("Apply")));
        QVERIFY(d->ui.boxes.isEmpty()); // memories 11 to 40 are not even checked
        QCOMPARE(M.CTCSS[10], QStringLiteral("09"));
        QCOMPARE(M.CTCSS[12], QStringLiteral("33"));
    }

    void cancelChanges() {
        open();
        showMemory(2);
        // The text is typed but the box is not left, so "x" has not been checked yet when Cancel
        // Changes is clicked.
        d->type(frequency(), QStringLiteral("x"));
        // Queued replies for the two clicks on Cancel Changes: the first is declined, the second
        // goes ahead.
        d->ui.answers({Answer::No, Answer::Yes});
        d->click(d->button(QStringLiteral("CancelChanges")));
        // Cancel Changes is the one message so far: clicking it does not set off the frequency
        // check, or a wrong entry would stand in the way of cancelling.
        QCOMPARE(d->ui.titles(), QStringList{"ALARM/REMOTE BASE CANCEL CHANGES"});
        QCOMPARE(d->ui.texts().first(),
                 QStringLiteral("This will cancel all Alarm/RemoteBase changes made since your "
                                "last Alarm/Remote Base 'Apply' or Alarm/Remote Base 'Cancel "
                                "Changes'\r\n\r\nYes to proceed, No to return to editing without "
                                "cancelling"));
        QCOMPARE(frequency()->text(), QStringLiteral("x"));
        // Another control does set off the check, which refuses "x".
        d->click(option("OtherPlus"));
        QCOMPARE(d->ui.titles().last(), QStringLiteral("Remote Base Frequency"));
        d->click(d->button(QStringLiteral("CancelChanges")));
        // Back to the stored frequency, with memory 2 still on show.
        QCOMPARE(frequency()->text(), QStringLiteral("146502"));
        QCOMPARE(logic().CurrentMemory, 2);
        QVERIFY(d->allBlack());
        QCOMPARE(M.AlarmsRemotePendingEdit, -1);
        QVERIFY(!M.RemoteMemoryChanged);
    }
};

// The windows are real widgets, so the run needs a full application object, unlike tests that only
// decode data.
QTEST_MAIN(TestAlarmsWindow)
#include "test_alarms_window.moc"
