// The Scheduler window driven through its real widgets: the setpoint on show, its combos and
// Monthly tick, the clock options and correction, Apply's flags and unsaved state, and Cancel
// Changes.

#include "editors/scheduler/widgets/scheduler_window.h"
#include "model/tables/program_init.h"
#include "shell/widgets/editor_factory.h"
#include "tests/editors/test_specialcodes_input.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_audio.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kvx;
using kvx::test::isRed;
using kvx::test::ScriptedUi;

namespace {

// Pads with a zero to two digits, so 5 becomes "05", the form in which hours, minutes and macros
// are stored.
QString two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Setpoint i: day i mod 10, month i mod 13, monthly for odd i in week 1 + i mod 5, starting at
// (i - 1):2i, running macro i.
void loadSchedulerModel() {
    // The formulas give neighbouring setpoints different values, so showing the wrong one is
    // noticed. Setpoint 3 gets day 3, month 3, monthly on, week 4, hour "02", minute "06" and
    // macro "03". Setpoints 10 and 20 wrap to day 0, and 13 to month 0.
    ClearAllData();
    for (int i = 1; i <= 20; ++i) {
        M.DOW[i] = QString::number(i % 10);
        M.MonthToRun[i] = QString::number(i % 13);
        M.Monthly[i] = QString::number(i % 2);
        M.Week[i] = QString::number(1 + i % 5);
        M.Hours[i] = two(i - 1);
        M.Minutes[i] = two(2 * i);
        M.MacroToRun[i] = two(i);
    }
    // The say-hours tick can be used only while this one is on, so both start as "1".
    M.TwentyFour = QStringLiteral("1");
    M.SayHour = QStringLiteral("1");
    M.SayYear = QStringLiteral("0");
    M.ClockCorrection = QStringLiteral("A3");
    M.DatFileLoaded = true;
}

} // namespace

// Most controls show one of twenty setpoints at a time, while the logic keeps working values for
// all of them; the clock options and correction are common to all. M.SchedulerPendingEdit is -1
// with nothing unapplied, 0 after a click or combo edit and 1 after typing a correction. Only
// Apply copies working values into M and sets the change flags.
class TestSchedulerWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<ScriptedUi> ui;

    // The cast is unchecked and holds because reopen() asks the factory for the Scheduler editor
    // only.
    SchedulerLogic& logic() const {
        return static_cast<SchedulerWindow*>(window.get())->scheduler();
    }
    template <class W = QWidget> W* w(const char* name) const {
        return kvx::test::control<W>(window.get(), QString::fromLatin1(name));
    }
    QComboBox* combo(const char* name) const { return w<QComboBox>(name); }
    QLineEdit* correction() const { return w<QLineEdit>("ClockCorrectionSet"); }
    // Used for the push buttons; check boxes are switched through kvx::test::tick instead.
    void click(const char* name) const { QTest::mouseClick(w(name), Qt::LeftButton); }
    // A failed check leaves only this helper, so the calling test goes on after recording it.
    void choose(const char* name, const QString& entry) const {
        QVERIFY(kvx::test::choose(combo(name), entry));
    }
    void showSetpoint(int n) const { choose("SetPointNumSet", QString::number(n)); }
    // Replaces the window, so widget pointers taken earlier must not be used afterwards.
    void reopen() { window = kvx::test::openEditor(EditorId::Scheduler); }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    void init() {
        // The model comes first because the window reads it on opening, and the scripted boxes
        // stand ready before the window does.
        loadSchedulerModel();
        ui = std::make_unique<ScriptedUi>();
        reopen();
    }
    void cleanup() {
        window.reset();
        ui.reset();
    }

    void loadShowsSetpointOneAllBlack() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Scheduler/Clock Configuration"));
        QCOMPARE(M.SchedulerPendingEdit, -1);
        QCOMPARE(combo("SetPointNumSet")->currentText(), QStringLiteral("1"));
        // Setpoint 1 holds day "1", month "1", week "2", hour "00", minute "02" and macro "01".
        // Hour 00 reads as 12 AM, and the macro loses its leading zero on show while the minute
        // keeps it.
        QCOMPARE(combo("DOWSet")->currentText(), QStringLiteral("Monday"));
        QCOMPARE(combo("MonthToRunSet")->currentText(), QStringLiteral("January"));
        QCOMPARE(combo("WeekSet")->currentText(), QStringLiteral("2nd"));
        QCOMPARE(combo("HoursSet")->currentText(), QStringLiteral("12 AM"));
        QCOMPARE(combo("MinutesSet")->currentText(), QStringLiteral("02"));
        QCOMPARE(combo("MacroSet")->currentText(), QStringLiteral("1"));
        QVERIFY(w<QCheckBox>("DOMEnable")->isChecked());
        QVERIFY(combo("WeekSet")->isEnabled());
        QVERIFY(w<QCheckBox>("TwentyFourSet")->isChecked());
        QVERIFY(w<QCheckBox>("HoursSelect")->isChecked() && w("HoursSelect")->isEnabled());
        QVERIFY(!w<QCheckBox>("SayYearSet")->isChecked());
        QCOMPARE(correction()->text(), QStringLiteral("A3"));
        for (QWidget* c : window->findChildren<QWidget*>()) QVERIFY(!isRed(c));
        QVERIFY(ui->boxes.isEmpty());
    }

    // Showing another setpoint is no edit: the pending-edit word keeps whatever it was.
    void choosingASetpointKeepsThePendingEditWord_data() {
        QTest::addColumn<QString>("edit");
        // The word expected both after leaving setpoint 1 and after coming back to it.
        QTest::addColumn<int>("word");
        QTest::newRow("nothing unapplied") << "" << -1;
        QTest::newRow("a click edit") << "macro" << 0;
        QTest::newRow("a clock correction") << "correction" << 1;
    }
    void choosingASetpointKeepsThePendingEditWord() {
        QFETCH(QString, edit);
        QFETCH(int, word);
        // The edit is made on setpoint 1, before the switch. With neither name given, the word has
        // to stay -1.
        if (edit == QLatin1String("macro")) choose("MacroSet", QStringLiteral("50"));
        if (edit == QLatin1String("correction")) kvx::test::type(correction(), QStringLiteral("7"));
        showSetpoint(6);
        QCOMPARE(M.SchedulerPendingEdit, word);
        QCOMPARE(logic().CurrentSetpoint, 6);
        // Setpoint 6 stores day 6, month 6, hour "05" and macro "06". It is even, so monthly is
        // off and the week combo and its label are disabled.
        QCOMPARE(combo("DOWSet")->currentText(), QStringLiteral("Saturday"));
        QCOMPARE(combo("MonthToRunSet")->currentText(), QStringLiteral("June"));
        QCOMPARE(combo("HoursSet")->currentText(), QStringLiteral("5 AM"));
        QCOMPARE(combo("MacroSet")->currentText(), QStringLiteral("6"));
        QVERIFY(!w<QCheckBox>("DOMEnable")->isChecked());
        QVERIFY(!combo("WeekSet")->isEnabled() && !w("WOMLabel")->isEnabled());
        // Colour belongs to the setpoint on show: an edited macro of setpoint 1 must not redden
        // the combo while 6 is displayed.
        QVERIFY(!isRed(combo("MacroSet")));
        // Back to setpoint 1: its unapplied macro is still there, red.
        showSetpoint(1);
        QCOMPARE(isRed(combo("MacroSet")), edit == QLatin1String("macro"));
        QCOMPARE(M.SchedulerPendingEdit, word);
    }

    void choicesStoreTheirCodesAndApplyFlagsTheirSetpoint_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("stored");
        // Two hour codes lie outside the clock's 00 to 23: "25" switches the setpoint off and "99"
        // runs it hourly.
        QTest::newRow("Disabled") << "HoursSet"
                                  << "Disabled"
                                  << "25";
        QTest::newRow("Every Hour") << "HoursSet"
                                    << "Every Hour"
                                    << "99";
        QTest::newRow("7 AM") << "HoursSet"
                              << "7 AM"
                              << "07";
        QTest::newRow("11 PM") << "HoursSet"
                               << "11 PM"
                               << "23";
        QTest::newRow("minute 05") << "MinutesSet"
                                   << "05"
                                   << "05";
        QTest::newRow("macro 9") << "MacroSet"
                                 << "9"
                                 << "09";
        // Days, months and weeks are stored without padding, unlike hours, minutes and macros.
        // Sunday is 7, because 0 is taken by Everyday.
        QTest::newRow("Sunday") << "DOWSet"
                                << "Sunday"
                                << "7";
        QTest::newRow("Everyday") << "DOWSet"
                                  << "Everyday"
                                  << "0";
        QTest::newRow("December") << "MonthToRunSet"
                                  << "December"
                                  << "12";
        QTest::newRow("5th week") << "WeekSet"
                                  << "5th"
                                  << "5";
    }
    void choicesStoreTheirCodesAndApplyFlagsTheirSetpoint() {
        QFETCH(QString, control);
        QFETCH(QString, entry);
        QFETCH(QString, stored);
        // None of the entries equals what setpoint 3 starts with, so each row is a real change.
        // Being odd, it is also monthly, which keeps the week combo enabled for the "5th" row.
        showSetpoint(3);
        choose(qPrintable(control), entry);
        QVERIFY(isRed(combo(qPrintable(control))));
        QCOMPARE(M.SchedulerPendingEdit, 0);
        M.DataSaved = true;
        click("Apply");
        QVERIFY(ui->boxes.isEmpty());
        // Finds the field by its control's name, so one check can read the stored text of
        // whichever combo the row edited.
        const int f = logic().findField(control);
        QCOMPARE(logic().modelValue(f, 3), stored);
        // One flag covers the whole setpoint, whichever of its fields changed, so exactly one is
        // expected in all.
        QVERIFY(M.SetpointChanged[3]);
        QCOMPARE(kvx::test::changeFlagsSet(), 1);
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.SchedulerPendingEdit, -1);
        // Apply must not jump back to setpoint 1 when it refreshes the window.
        QCOMPARE(logic().CurrentSetpoint, 3);
        QCOMPARE(combo("SetPointNumSet")->currentText(), QStringLiteral("3"));
        QVERIFY(!isRed(combo(qPrintable(control))));
    }

    void untickingMonthlyDisablesTheWeekButKeepsIt() {
        QCheckBox* monthly = w<QCheckBox>("DOMEnable");
        kvx::test::tick(monthly);
        QVERIFY(!monthly->isChecked());
        QVERIFY(isRed(monthly));
        QVERIFY(!combo("WeekSet")->isEnabled());
        QVERIFY(!w<QLabel>("WOMLabel")->isEnabled());
        QCOMPARE(w<QLabel>("WOMLabel")->text(), QStringLiteral("Number of Occurance\nthis month"));
        click("Apply");
        QCOMPARE(M.Monthly[1], QStringLiteral("0"));
        // The week is only disabled, not cleared, so ticking Monthly again brings it back into use
        // with its old value.
        QCOMPARE(M.Week[1], QStringLiteral("2"));
        QVERIFY(M.SetpointChanged[1]);
        kvx::test::tick(monthly);
        QVERIFY(combo("WeekSet")->isEnabled());
    }

    // The say-hours option depends on the 24-hour tick but keeps its own value. Apply therefore
    // stores and flags only TwentyFour, and the disabled state must outlast the refresh after
    // Apply.
    void untickingTwentyFourDisablesSayHoursKeepingItsTick() {
        kvx::test::tick(w<QCheckBox>("TwentyFourSet"));
        QVERIFY(!w("HoursSelect")->isEnabled());
        QVERIFY(w<QCheckBox>("HoursSelect")->isChecked());
        click("Apply");
        QCOMPARE(M.TwentyFour, QStringLiteral("0"));
        QCOMPARE(M.SayHour, QStringLiteral("1"));
        QVERIFY(M.TwentyFourChanged && !M.SayHourChanged);
        QVERIFY(!w("HoursSelect")->isEnabled());
    }

    void clockCorrections_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        // A valid entry is a whole number from 0 to 59, with at most one leading A in either case.
        // Blanks around it are dropped, but the letter is stored as typed.
        QTest::newRow("0") << "0" << true;
        QTest::newRow("59") << "59" << true;
        QTest::newRow("A5") << "A5" << true;
        QTest::newRow("a5, kept as typed") << "a5" << true;
        QTest::newRow("blanks around") << " 12 " << true;
        QTest::newRow("60") << "60" << false;
        QTest::newRow("A60") << "A60" << false;
        QTest::newRow("a lone A") << "A" << false;
        QTest::newRow("minus sign") << "-5" << false;
        QTest::newRow("AA5") << "AA5" << false;
    }
    void clockCorrections() {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        kvx::test::type(correction(), typed);
        QCOMPARE(M.SchedulerPendingEdit, 1);
        QVERIFY(isRed(correction()));
        // Clicking Apply takes the focus from the box, and leaving it is what checks the entry. An
        // invalid one raises a single box and gets the focus back, without the failure box that
        // Apply's own check would add.
        click("Apply");
        if (!valid) {
            QCOMPARE(ui->titles(), QStringList{"Clock Corrections"});
            QCOMPARE(ui->texts(),
                     QStringList{"Clock correction must be an integer between 0 and 59, with a "
                                 "leading 'A' allowed to indicate negative correction"});
            QCOMPARE(ui->boxes[0].request.icon, Icon::Exclamation);
            QCOMPARE(QApplication::focusWidget(), correction());
            QCOMPARE(M.ClockCorrection, QStringLiteral("A3"));
            // The rejected text is still an unapplied edit, so the word stays 1 and M keeps "A3".
            QCOMPARE(M.SchedulerPendingEdit, 1);
            return;
        }
        QVERIFY(ui->boxes.isEmpty());
        // " 12 " is stored as "12", and "a5" stays "a5".
        QCOMPARE(M.ClockCorrection, typed.trimmed());
        QVERIFY(M.ClockCorrectionChanged);
        QCOMPARE(M.SchedulerPendingEdit, -1);
    }

    void anEmptiedCorrectionIsAppliedAsZeroWhileTheBoxStaysEmpty() {
        kvx::test::type(correction(), QString());
        // Ticking another control makes the focus leave the emptied box, which is accepted without
        // a message. The tick is then the latest edit, so the word goes from 1 to 0.
        kvx::test::tick(w<QCheckBox>("SayYearSet"));
        QVERIFY(ui->boxes.isEmpty());
        QCOMPARE(correction()->text(), QString());
        QCOMPARE(M.SchedulerPendingEdit, 0);
        click("Apply");
        QVERIFY(ui->boxes.isEmpty());
        // The empty text becomes "0" only on Apply, both in M and in the box.
        QCOMPARE(M.ClockCorrection, QStringLiteral("0"));
        QCOMPARE(correction()->text(), QStringLiteral("0"));
    }

    // The correction is checked again by Apply even when the focus never left it.
    void applyChecksTheCorrectionAgain() {
        kvx::test::type(correction(), QStringLiteral("99"));
        // Called directly instead of by a click, so the focus stays in the box and only Apply's
        // own check can catch the 99. It reports the bad value first and then that nothing was
        // applied.
        logic().DoApply();
        QCOMPARE(ui->titles(), (QStringList{"Clock Corrections", "APPLY FAIL"}));
        QCOMPARE(ui->texts().last(), QStringLiteral("Changes were NOT applied due to errors"));
        QCOMPARE(M.ClockCorrection, QStringLiteral("A3"));
        QCOMPARE(kvx::test::changeFlagsSet(), 0);
    }

    void applyWithoutEditsMarksUnsavedWhileAFlagWaits_data() {
        QTest::addColumn<int>("setpoint");
        QTest::addColumn<bool>("sayYear");
        QTest::addColumn<bool>("unsaved");
        // Setpoint 20 is the last, so a search for waiting flags that stops short would miss it.
        QTest::newRow("setpoint 20 waits") << 20 << false << true;
        QTest::newRow("say year waits") << 0 << true << true;
        QTest::newRow("nothing waits") << 0 << false << false;
    }
    void applyWithoutEditsMarksUnsavedWhileAFlagWaits() {
        QFETCH(int, setpoint);
        QFETCH(bool, sayYear);
        QFETCH(bool, unsaved);
        // Setpoint 0 in the data means that no setpoint flag is planted.
        if (setpoint) M.SetpointChanged[setpoint] = true;
        M.SayYearChanged = sayYear;
        M.DataSaved = true;
        click("Apply");
        QCOMPARE(M.DataSaved, !unsaved);
    }

    void aValueWithoutEntryLeavesTheComboAsItWas() {
        M.MacroToRun[4] = QStringLiteral("95");
        reopen();
        // Showing setpoint 3 first puts a known "3" in the combo. Macro "95" has no entry, so
        // moving on to setpoint 4 leaves that "3" on show.
        showSetpoint(3);
        showSetpoint(4);
        QCOMPARE(combo("MacroSet")->currentText(), QStringLiteral("3"));
        // The working value is still "95" although the combo reads 3. Apply goes by the working
        // value, so it finds no change and the database stays saved.
        QCOMPARE(logic().working(logic().findField(QStringLiteral("MacroSet")), 4),
                 QStringLiteral("95"));
        M.DataSaved = true;
        click("Apply");
        QCOMPARE(M.MacroToRun[4], QStringLiteral("95"));
        QVERIFY(M.DataSaved);
    }

    void cancelChangesAsksThenRestoresKeepingTheSetpointOnShow() {
        showSetpoint(2);
        choose("DOWSet", QStringLiteral("Weekends"));
        // Clicking Cancel Changes takes the focus from the box as well, yet no correction message
        // may appear beside the question.
        kvx::test::type(correction(), QStringLiteral("99")); // invalid: Cancel does not check
        ui->answer(Answer::No);
        click("CancelChanges");
        QCOMPARE(ui->titles(), QStringList{"SCHEDULER CANCEL CHANGES"});
        QCOMPARE(ui->texts(),
                 QStringList{"This will cancel all Scheduler changes made since your last "
                             "Scehduler 'Apply' or Scheduler 'Cancel'\r\n\r\nIt does not cancel "
                             "any 'Set Clock' or 'Date Format' changes because those were "
                             "processed immediately upon your input\r\n\r\nYes to proceed, No to "
                             "return to editing without cancelling"});
        QCOMPARE(ui->boxes[0].request.buttons, Buttons::YesNo);
        QCOMPARE(combo("DOWSet")->currentText(), QStringLiteral("Weekends"));

        ui->answer(Answer::Yes);
        click("CancelChanges");
        // The two questions are the only boxes, so the invalid 99 was never reported.
        QCOMPARE(ui->boxes.size(), 2);
        QCOMPARE(combo("SetPointNumSet")->currentText(), QStringLiteral("2"));
        // Setpoint 2 stays on show and returns to its stored day "2", Tuesday.
        QCOMPARE(combo("DOWSet")->currentText(), QStringLiteral("Tuesday"));
        QCOMPARE(correction()->text(), QStringLiteral("A3"));
        for (QWidget* c : window->findChildren<QWidget*>()) QVERIFY(!isRed(c));
        QCOMPARE(M.SchedulerPendingEdit, -1);
        QCOMPARE(kvx::test::changeFlagsSet(), 0);
    }

    // Set Clock acts at once, outside Apply, and leaves the window's unapplied edits alone.
    void setClockLeavesTheWindowsEditsAlone() {
        kvx::test::TestHome home;
        kvx::test::ManualClock clock;
        kvx::test::FakePttPort ptt;
        kvx::test::RecordingAudio audio;
        // Without a serial port, Set Clock plays tones, which the recording audio catches; the
        // unlock code, lock code and terminator below are what it needs for that.
        M.ComPort = 0;
        M.DTMFComPort = 1;
        M.WhichSend = 1;
        M.CurrentPortUnlock[1] = QStringLiteral("2");
        M.Lock = QStringLiteral("1");
        M.Terminator = QStringLiteral("#");
        choose("MacroSet", QStringLiteral("50"));
        // Typed after the macro was chosen, so the word is 1. The value is valid, so moving the
        // focus to Set Clock raises no box of its own and "Done" is the only title.
        kvx::test::type(correction(), QStringLiteral("A9"));
        click("ClockSet");
        QCOMPARE(ui->titles(), QStringList{"Done"});
        QVERIFY(!audio.wavs.isEmpty());
        QCOMPARE(M.SchedulerPendingEdit, 1);
        QVERIFY(isRed(combo("MacroSet")) && isRed(correction()));
        QCOMPARE(combo("MacroSet")->currentText(), QStringLiteral("50"));
        // M still holds the old macro and correction: the edits are neither applied nor dropped,
        // and no change flag is set.
        QCOMPARE(M.MacroToRun[1], QStringLiteral("01"));
        QCOMPARE(M.ClockCorrection, QStringLiteral("A3"));
        QCOMPARE(kvx::test::changeFlagsSet(), 0);
    }
};

QTEST_MAIN(TestSchedulerWindow)
#include "test_scheduler_window.moc"
