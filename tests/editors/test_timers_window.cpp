// The Timers window driven through its real widgets: typing, leaving a field by mouse or
// keyboard, Apply and Cancel Changes, and the colours and enabled states that follow.

#include "editors/timers/widgets/timers_window.h"
#include "model/tables/program_init.h"
#include "shell/widgets/editor_factory.h"
#include "tests/editors/editor_fixture.h"
#include "tests/editors/loaded_window.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace kvx;
using kvx::test::ScriptedUi;

namespace {
// Exact colour a changed field's text is compared with; isRed accepts no other shade.
const QColor Red(255, 0, 0);
}

// Runs the Timers window against the global model M. Before a test, init loads the model, then
// builds the scripted message boxes and the window; the test then acts through the controls and
// looks at widget text, colour, focus, the boxes recorded in ui and M. M.TimersPendingEdit is the
// shared word to watch: -1 means nothing is pending, and other values tell which field was edited
// last, such as 100 after HangTimer1(1) and 200 after HangTimer2(1).
class TestTimersWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorWindow> window;
    // Must be in place while the window lives. Members are destroyed in reverse order, which would
    // take this one first, so cleanup resets the window explicitly before it.
    std::unique_ptr<ScriptedUi> ui;

    // The cast is unchecked and holds because init asks for EditorId::Timers.
    TimersWindow* timers() const { return static_cast<TimersWindow*>(window.get()); }
    // Yields null when the named control is missing or is not a line edit; the callers use the
    // result without testing it, so a renamed control crashes the test.
    QLineEdit* box(const char* name, int index = 0) const {
        return qobject_cast<QLineEdit*>(window->control(QString::fromLatin1(name), index));
    }
    QComboBox* combo(const char* name, int index) const {
        return qobject_cast<QComboBox*>(window->control(QString::fromLatin1(name), index));
    }
    QPushButton* button(const char* name) const {
        return window->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Reads the Text role in the widget's current colour group, which is where the editor shows an
    // unapplied change.
    static bool isRed(const QWidget* w) { return w->palette().color(QPalette::Text) == Red; }

    // Clicks into the box (leaving whatever had the focus), selects all and types.
    static void type(QLineEdit* b, const QString& text) {
        // The click comes first because moving the focus is what makes the previous field run its
        // check.
        QTest::mouseClick(b, Qt::LeftButton);
        // With the old text selected, the first key replaces it instead of adding to it.
        b->selectAll();
        // keyClicks sends nothing for an empty string, so the selection has to be deleted with a
        // key of its own.
        if (text.isEmpty())
            QTest::keyClick(b, Qt::Key_Backspace);
        else
            QTest::keyClicks(b, text);
    }
    // A click as the window system delivers it: to the top-level window, which then picks
    // the control and moves the focus.
    void systemClick(QWidget* w, QPoint at = {}) {
        // A null point is (0,0), so the default means the centre and the widget's exact top-left
        // corner cannot be asked for.
        if (at.isNull()) at = w->rect().center();
        // The event goes to the native window, so the position has to be converted from the
        // control's coordinates to the window's.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), at));
    }
    // Sends the press straight to the tab bar, unlike systemClick; the index is a tab position
    // counted from 0.
    void clickTab(int index) {
        QTabBar* bar = timers()->SSTab1()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // The model has to be filled before the window is built, since the window takes its texts from
    // it. Reloading for each test also undoes what an earlier Apply wrote.
    void init() {
        kvx::test::loadTimersModel();
        ui = std::make_unique<ScriptedUi>();
        QString failure;
        window = kvx::test::loadedEditorWindow(EditorId::Timers, failure);
        QVERIFY2(window, qPrintable(failure));
        window->show();
        window->activateWindow();
        // Focus changes are delivered to an active window; without this wait, focusWidget() could
        // be null and the checks on leaving a field would not run.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() {
        window.reset();
        ui.reset();
    }

    void loadShowsTheModelAllBlack() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Timers"));
        QCOMPARE(M.TimersPendingEdit, -1);
        QCOMPARE(timers()->SSTab1()->currentIndex(), 0);
        // The loaded hang timers read as timer number followed by port: HangTimer2(3) is 23, and
        // later tests rely on 11, 21 and 31 for port 1.
        QCOMPARE(box("HangTimer2", 3)->text(), QStringLiteral("23"));
        QCOMPARE(box("XmtDelaySet")->text(), QStringLiteral("250"));
        QCOMPARE(combo("InActivityMacroSet", 2)->currentText(), QStringLiteral("2"));
        QCOMPARE(combo("MessageNumSet", 8)->currentText(), QStringLiteral("32"));
        QCOMPARE(combo("GeneralTimerMacroSet", 6)->currentText(), QStringLiteral("46"));
        QCOMPARE(combo("TailMessageNumSet", 1)->currentText(), QStringLiteral("1"));
        QCOMPARE(combo("TOTResetSet", 1)->currentText(), QStringLiteral("After COS"));
        QVERIFY(!window->findChild<QCheckBox*>(QStringLiteral("FanSelect"))->isChecked());
        QVERIFY(window->findChild<QCheckBox*>(QStringLiteral("TimeoutLinkSet"))->isChecked());
        QVERIFY(!combo("InActivityMacroSet", 1)->isEnabled()); // inactivity timer 0
        QVERIFY(box("TailCounterSet", 1)->isEnabled());
        // Sweeps every child widget, so a control that wrongly counts as changed right after
        // loading is caught even if no line above names it.
        for (QWidget* w : window->findChildren<QWidget*>()) QVERIFY(!isRed(w));
        QVERIFY(ui->boxes.isEmpty());
    }

    // Colour and pending word follow different rules. Red compares the text with the loaded value,
    // so 99 is red and 11 is black again, while TimersPendingEdit stays at 100 although nothing
    // differs any more.
    void editTurnsRedAndBackBlackKeepingTheWord() {
        QLineEdit* hang = box("HangTimer1", 1);
        type(hang, QStringLiteral("99"));
        QVERIFY(isRed(hang));
        QCOMPARE(M.TimersPendingEdit, 100);
        type(hang, QStringLiteral("11"));
        QVERIFY(!isRed(hang));
        QCOMPARE(M.TimersPendingEdit, 100);
        QCOMPARE(hang->text(), QStringLiteral("11"));
    }

    void digitsOnlyExceptTheTOTResetTimer() {
        type(box("HangTimer1", 1), QStringLiteral("1a2"));
        // The letter is dropped as it is typed, so no message box is needed.
        QCOMPARE(box("HangTimer1", 1)->text(), QStringLiteral("12"));
        type(box("TOTResetTimerSet", 1), QStringLiteral("ab"));
        QCOMPARE(box("TOTResetTimerSet", 1)->text(), QStringLiteral("ab"));
        QVERIFY(ui->boxes.isEmpty());
        // The letters stay in the box until it loses the focus; this click is what starts the
        // check.
        QTest::mouseClick(box("IIDTimer", 1), Qt::LeftButton);
        QCOMPARE(ui->titles(), QStringList{"Port 1: Timeout Reset Timer"});
        QCOMPARE(ui->texts(),
                 QStringList{"Invalid Timeout Reset Timer, must be between 0 and 255"});
        QCOMPARE(QApplication::focusWidget(), box("TOTResetTimerSet", 1));
    }

    // An empty box is left alone while it has the focus and turned into "0" on leaving. As 0 is
    // within range the focus may move on, and the box is red because the model holds 21.
    void emptiedFieldBecomesZeroWhenLeft() {
        QLineEdit* hang = box("HangTimer2", 1);
        type(hang, QString());
        QCOMPARE(hang->text(), QString());
        QTest::mouseClick(box("TimeOutTimer", 1), Qt::LeftButton);
        QCOMPARE(hang->text(), QStringLiteral("0"));
        QVERIFY(isRed(hang));
        QCOMPARE(M.TimersPendingEdit, 200);
        QCOMPARE(QApplication::focusWidget(), box("TimeOutTimer", 1));
        QVERIFY(ui->boxes.isEmpty());
    }

    // Apply, another tab or the Tab key cannot take the focus from an invalid field.
    void outOfRangeWarnsTitledWithTheFieldAndKeepsTheFocus() {
        QLineEdit* hang = box("HangTimer2", 1);
        // One above the upper limit; 255 is accepted further down.
        type(hang, QStringLiteral("256"));

        QTest::mouseClick(button("Apply"), Qt::LeftButton);
        QCOMPARE(ui->titles(), QStringList{"Port 1: Hang Timer"});
        QCOMPARE(ui->texts(),
                 QStringList{"Invalid Hang Timer 2, must be whole number between 0 and 255"});
        QCOMPARE(ui->boxes[0].request.icon, Icon::Exclamation);
        QCOMPARE(QApplication::focusWidget(), hang);
        // The refused Apply must not have copied anything: the model keeps 21 and the edit stays
        // pending.
        QCOMPARE(M.HangTime2[1], QStringLiteral("21"));
        QCOMPARE(M.TimersPendingEdit, 200);

        clickTab(3);
        // The check on a tab press may arrive through the event loop, so the comparison is retried
        // until the second box is there.
        QTRY_COMPARE(ui->boxes.size(), 2);
        QCOMPARE(timers()->SSTab1()->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), hang);

        QTest::keyClick(hang, Qt::Key_Tab);
        QTRY_COMPARE(ui->boxes.size(), 3);
        QCOMPARE(QApplication::focusWidget(), hang);
        QVERIFY(isRed(hang));

        // The shortcut reaches Apply without a mouse press on the button, so it is a separate
        // route that has to run the check as well.
        QTest::keyClick(hang, Qt::Key_A, Qt::AltModifier); // "&Apply"
        QTRY_COMPARE(ui->boxes.size(), 4);
        QCOMPARE(ui->titles().last(), QStringLiteral("Port 1: Hang Timer"));
        QCOMPARE(M.TimersPendingEdit, 200);

        type(hang, QStringLiteral("255"));
        QTest::mouseClick(button("Apply"), Qt::LeftButton);
        // Still four boxes: the corrected value was applied without another warning.
        QCOMPARE(ui->boxes.size(), 4);
        QCOMPARE(M.HangTime2[1], QStringLiteral("255"));
        QVERIFY(M.HangTimeChanged[1]);
        QVERIFY(!isRed(hang));
        QCOMPARE(M.TimersPendingEdit, -1);
    }

    void pressesFromTheWindowSystemAreCheckedBeforeTheFocusMoves() {
        QLineEdit* hang = box("HangTimer3", 1);
        systemClick(hang);
        QCOMPARE(QApplication::focusWidget(), hang);
        // Nothing is selected this time, so the 9 lands behind the loaded 31 and makes 319, which
        // is out of range.
        QTest::keyClicks(hang, QStringLiteral("9"));
        QCOMPARE(hang->text(), QStringLiteral("319"));

        systemClick(button("Apply"));
        QCOMPARE(ui->titles(), QStringList{"Port 1: Hang Timer"});
        QCOMPARE(QApplication::focusWidget(), hang);
        QTabBar* bar = timers()->SSTab1()->tabBar();
        systemClick(bar, bar->tabRect(2).center());
        // Lets a late tab change or a second warning arrive before the counts are taken; two boxes
        // mean one for each refused press.
        QCoreApplication::processEvents();
        QCOMPARE(ui->boxes.size(), 2);
        QCOMPARE(timers()->SSTab1()->currentIndex(), 0);
        QCOMPARE(M.TimersPendingEdit, 300);

        ui->answer(Answer::Yes);
        systemClick(button("CancelChanges"));
        QCOMPARE(ui->titles().last(), QStringLiteral("TIMER CANCEL CHANGES"));
        QCOMPARE(hang->text(), QStringLiteral("31"));
        // The same press that was refused above now changes the tab, because the restored 31 is
        // valid. The three boxes are two warnings and the cancel question.
        systemClick(bar, bar->tabRect(2).center());
        QCOMPARE(timers()->SSTab1()->currentIndex(), 2);
        QCOMPARE(ui->boxes.size(), 3);
    }

    // Cancel Changes does not validate; the check waits for the next control that does.
    void cancelChangesDoesNotValidate() {
        QLineEdit* hang = box("HangTimer2", 1);
        type(hang, QStringLiteral("256"));
        // Taken in order: No to the first cancel question, OK to the range warning, Yes to the
        // second cancel question.
        ui->answers({Answer::No, Answer::OK, Answer::Yes});
        QTest::mouseClick(button("CancelChanges"), Qt::LeftButton);
        QCOMPARE(ui->titles(), QStringList{"TIMER CANCEL CHANGES"});
        QCOMPARE(hang->text(), QStringLiteral("256"));
        QVERIFY(isRed(hang));

        // The focus is on the Cancel Changes button by now, yet the check of the field left
        // earlier still runs and sends the focus back to it.
        QTest::mouseClick(box("IIDTimer", 1), Qt::LeftButton);
        QCOMPARE(ui->titles(), (QStringList{"TIMER CANCEL CHANGES", "Port 1: Hang Timer"}));
        QCOMPARE(QApplication::focusWidget(), hang);

        QTest::mouseClick(button("CancelChanges"), Qt::LeftButton);
        QCOMPARE(ui->boxes.size(), 3);
        QCOMPARE(hang->text(), QStringLiteral("21"));
        QVERIFY(!isRed(hang));
        QCOMPARE(M.TimersPendingEdit, -1);
        // The discarded 256 did not reach the model, and the port is not marked as changed.
        QCOMPARE(M.HangTime2[1], QStringLiteral("21"));
        QVERIFY(!M.HangTimeChanged[1]);
    }

    // A control an editor marks as not causing validation (a pick list, say) defers the check.
    void controlsMarkedNotToValidateDeferTheCheck() {
        QComboBox* list = combo("TOTResetSet", 1);
        EditorWindow::setCausesValidation(list, false);
        type(box("HangTimer1", 1), QStringLiteral("999"));
        QTest::mouseClick(list, Qt::LeftButton);
        // Gives a queued check the chance to show up, so that an empty box list means the check
        // was put off and is not merely late.
        QCoreApplication::processEvents();
        QVERIFY(ui->boxes.isEmpty());
        QTest::mouseClick(box("IIDTimer", 1), Qt::LeftButton);
        QTRY_COMPARE(ui->titles(), QStringList{"Port 1: Hang Timer"});
        QCOMPARE(QApplication::focusWidget(), box("HangTimer1", 1));
    }

    void applyCopiesOnlyWhatChanged() {
        type(box("HangTimer1", 1), QStringLiteral("50"));
        QComboBox* msg = combo("MessageNumSet", 2); // port 1, Msg 2
        QTest::mouseClick(msg, Qt::LeftButton);
        QTest::keyClick(msg, Qt::Key_Down);
        QCOMPARE(msg->currentText(), QStringLiteral("13"));
        QVERIFY(isRed(msg));
        // The word follows the latest edit: the message pick replaces the 100 left by the hang
        // timer.
        QCOMPARE(M.TimersPendingEdit, 0);
        // Set by hand so that the false found after Apply can only come from Apply.
        M.DataSaved = true;

        QTest::mouseClick(button("Apply"), Qt::LeftButton);
        QVERIFY(ui->boxes.isEmpty());
        QCOMPARE(M.HangTime1[1], QStringLiteral("50"));
        QCOMPARE(M.P1MessageNum[2], QStringLiteral("13"));
        QVERIFY(M.HangTimeChanged[1]);
        QVERIFY(M.MessageNumChanged[1]);
        // The change flags are kept per port and per group, so port 2 and port 1's time-out stay
        // unmarked.
        QVERIFY(!M.HangTimeChanged[2] && !M.MessageNumChanged[2] && !M.TimeOutChanged[1]);
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.TimersPendingEdit, -1);
        for (QWidget* w : window->findChildren<QWidget*>()) QVERIFY(!isRed(w));
    }

    // A pending ID timer lowered below its speech timer: Apply shows the port's speech timer.
    void applyFailBringsTheSpeechTimerForward() {
        clickTab(1);
        QCOMPARE(timers()->timers().CurrentPort, 2);
        // 4 is a valid number by itself, so leaving the box and changing tabs raises no box; the
        // comparison with the speech timer waits for Apply.
        type(box("PIDTimer", 2), QStringLiteral("4"));
        clickTab(3);
        QCOMPARE(timers()->SSTab1()->currentIndex(), 3);
        // Tab 3 leaves CurrentPort at 2, the port shown last.
        QCOMPARE(timers()->timers().CurrentPort, 2);
        QVERIFY(ui->boxes.isEmpty());

        QTest::mouseClick(button("Apply"), Qt::LeftButton);
        QCOMPARE(ui->titles(), (QStringList{"Port 2: Pending ID Speech Timer", "APPLY FAIL"}));
        QCOMPARE(ui->boxes[1].request.text,
                 QStringLiteral("Changes were NOT applied due to errors"));
        // Apply was pressed on tab 3, so the window has to return to port 2's tab before the
        // speech timer can take the focus.
        QCOMPARE(timers()->SSTab1()->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), box("IDSpeakTimer", 2));
        QCOMPARE(M.PIDTime[2], QStringLiteral("10"));
        QCOMPARE(M.TimersPendingEdit, 4);
    }

    // The enabled states react to what is in the boxes, before Apply and without leaving the
    // field.
    void enabledStatesFollowTheWorkingValues() {
        type(box("InactiveTimer", 1), QStringLiteral("5"));
        QVERIFY(combo("InActivityMacroSet", 1)->isEnabled());
        type(box("InactiveTimer", 1), QStringLiteral("0"));
        QVERIFY(!combo("InActivityMacroSet", 1)->isEnabled());

        QComboBox* tail = combo("TailMessageNumSet", 1);
        QTest::mouseClick(tail, Qt::LeftButton);
        // One entry up from the loaded "1" is "NONE", which switches off port 1's tail counter,
        // announce timer and both labels but not its message picks or port 2.
        QTest::keyClick(tail, Qt::Key_Up);
        QCOMPARE(tail->currentText(), QStringLiteral("NONE"));
        QVERIFY(!box("TailCounterSet", 1)->isEnabled());
        QVERIFY(!box("AnnounceTimer", 1)->isEnabled());
        QVERIFY(!window->control(QStringLiteral("TailCounterLabel"), 1)->isEnabled());
        QVERIFY(!window->control(QStringLiteral("TailTimerLabel"), 1)->isEnabled());
        QVERIFY(combo("MessageNumSet", 1)->isEnabled());
        QVERIFY(box("TailCounterSet", 2)->isEnabled());

        // Cancelling has to bring back the enabled state along with the value.
        ui->answer(Answer::Yes);
        QTest::mouseClick(button("CancelChanges"), Qt::LeftButton);
        QVERIFY(box("TailCounterSet", 1)->isEnabled());
        QCOMPARE(tail->currentText(), QStringLiteral("1"));
    }
};

// Builds a QApplication, which widgets and focus handling need.
QTEST_MAIN(TestTimersWindow)
#include "test_timers_window.moc"
