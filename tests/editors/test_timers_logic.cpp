// The editor convention and the Timers rules, headless: working copy, colours, pending-edit
// word, Validate, Apply and Cancel Changes.

#include "editors/timers/timers_logic.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/scripted_ui.h"

#include <QSignalSpy>
#include <QTest>
#include <cstring>

using namespace kvx;
using kvx::test::ScriptedUi;

namespace {

// Counts raised change flags by viewing M as its ChangeFlags part and adding up the raw bytes. A
// true bool adds 1 and a false one 0, so the sum is a count only while ChangeFlags holds nothing
// but bools; an int member in it would distort the result.
int flagsSet() {
    const ChangeFlags& flags = M;
    unsigned char bytes[sizeof(ChangeFlags)];
    std::memcpy(bytes, &flags, sizeof bytes);
    int n = 0;
    for (unsigned char b : bytes) n += b;
    return n;
}

} // namespace

// Qt Test runs each private slot as a test, calls init() before it, and repeats a test once per
// row when a slot of the same name plus _data exists. The helpers f() and enter() sit outside the
// slots section so that they are not run as tests.
class TestTimersLogic : public QObject {
    Q_OBJECT

    int f(const char* name, int control = 1) {
        // A negative result means that no field matches this name and control. qFatal ends the
        // whole run there, so a misspelt name can't go on as a bad row index.
        const int i = editor->findField(QString::fromLatin1(name), control);
        if (i < 0) qFatal("no field %s", name);
        return i;
    }
    // Types a text into a box and leaves it.
    bool enter(const char* name, int control, const QString& text) {
        // The two calls stand for two user steps: change() updates the working copy and colour on
        // typing, validate() runs the check on leaving the box. Tests that need text which is
        // typed but not yet checked call change() directly.
        editor->change(f(name, control), control, text);
        return editor->validate(f(name, control), control);
    }

    std::unique_ptr<TimersLogic> editor;

private Q_SLOTS:
    // Runs before every test and every data row, so no edit leaks from one to the next. The model
    // has to be filled before load() copies from it.
    void init() {
        kvx::test::loadTimersModel();
        // A leftover code other than -1, so that the first test can tell that load() itself resets
        // the word.
        M.TimersPendingEdit = 5;
        editor = std::make_unique<TimersLogic>();
        editor->load();
    }

    void loadCopiesTheModelAllBlack() {
        QCOMPARE(M.TimersPendingEdit, -1);
        QCOMPARE(editor->CurrentPort, 1);
        QCOMPARE(editor->controlText(f("HangTimer2", 3), 3), QStringLiteral("23"));
        QCOMPARE(editor->controlText(f("FanTimer", 0), 0), QStringLiteral("5"));
        // working() takes an element of the stored array, not a control number: control 8 is
        // element 2 of port 3's message numbers. For the plain timers both numbers are the same.
        QCOMPARE(editor->working(f("MessageNumSet", 8), 2), QStringLiteral("32"));
        // The control range is asked for per field because it differs: FanTimer has the single
        // control 0, while port timers are addressed from 1.
        for (int i = 0; i < editor->fields().size(); ++i)
            for (int c = editor->firstControl(i); c <= editor->lastControl(i); ++c)
                QVERIFY(!editor->isRed(i, c));
    }

    void restoringTheModelTextTurnsBlackButKeepsTheWord() {
        ScriptedUi ui;
        const int hang = f("HangTimer1", 2);
        editor->change(hang, 2, QStringLiteral("99"));
        QVERIFY(editor->isRed(hang, 2));
        QCOMPARE(M.TimersPendingEdit, 100);
        // The blanks around the text are dropped before it is stored and compared, so " 12 "
        // equals the model's "12" and the box goes black again.
        editor->change(hang, 2, QStringLiteral(" 12 "));
        QCOMPARE(editor->working(hang, 2), QStringLiteral("12"));
        QVERIFY(!editor->isRed(hang, 2));
        QCOMPARE(M.TimersPendingEdit, 100);
        // "05" is not "5": the comparison is exact.
        editor->change(f("FanTimer", 0), 0, QStringLiteral("05"));
        QVERIFY(editor->isRed(f("FanTimer", 0), 0));
        // Puts the model's own text back, so the Apply below finds no difference although the
        // pending word is still set.
        editor->change(f("FanTimer", 0), 0, QStringLiteral("5"));

        // Starts from true so that an Apply which wrongly reported a change would show up as
        // false.
        M.DataSaved = true;
        QVERIFY(editor->Apply_Click());
        QCOMPARE(M.TimersPendingEdit, -1);
        QVERIFY(M.DataSaved);
        QCOMPARE(flagsSet(), 0);
        QVERIFY(ui.boxes.isEmpty());
    }

    // Blank text is not an error in a numeric field: validate() accepts it and writes "0" to both
    // the box and the working copy. It is red here because the model holds "23".
    void emptiedNumericFieldBecomesZero() {
        const int hang = f("HangTimer2", 3);
        QVERIFY(enter("HangTimer2", 3, QStringLiteral("  ")));
        QCOMPARE(editor->controlText(hang, 3), QStringLiteral("0"));
        QCOMPARE(editor->working(hang, 3), QStringLiteral("0"));
        QVERIFY(editor->isRed(hang, 3));
        // With "0" in the model as well, the same substitution now matches it, so the colour must
        // be worked out after the text has been replaced.
        M.HangTime2[3] = QStringLiteral("0");
        QVERIFY(enter("HangTimer2", 3, QString()));
        QVERIFY(!editor->isRed(hang, 3));
    }

    // Most rows use the first value past the upper limit, such as 256 for 0 to 255, so a limit
    // that is off by one fails. The titles differ in form: some name the port, "Tail Counter" has
    // it in the message instead, and single fields use control 0.
    void invalidValueWarnsWithTheFieldsTexts_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("hang 2") << "HangTimer2" << 3 << "256"
                                << "Invalid Hang Timer 2, must be whole number between 0 and 255"
                                << "Port 3: Hang Timer";
        QTest::newRow("timeout") << "TimeOutTimer" << 2 << "32768"
                                 << "Invalid Timeout Timer, must be between 0 and 32767"
                                 << "Port 2: Timeout Timer";
        QTest::newRow("TOT reset letters")
            << "TOTResetTimerSet" << 1 << "ab"
            << "Invalid Timeout Reset Timer, must be between 0 and 255"
            << "Port 1: Timeout Reset Timer";
        QTest::newRow("DTMF mute") << "DTMFTimer" << 1 << "100"
                                   << "Invalid DTMF Timer, must be between 0 and 99"
                                   << "Port 1: DTMF Mute Timer";
        QTest::newRow("kerchunk") << "KerchunkTimer" << 1 << "32001"
                                  << "Invalid Kerchunk Timer, must be between 0 and 32000"
                                  << "Port 1: Kerchunk Timer";
        QTest::newRow("tail timer") << "AnnounceTimer" << 3 << "3601"
                                    << "TailMessage Timer invalid, must be between 0 and 3600"
                                    << "Port 3: TailMessage Timer";
        QTest::newRow("tail counter") << "TailCounterSet" << 2 << "255"
                                      << "Tail Counter Port 2 invalid.  Must be between 0 and 254"
                                      << "Tail Counter";
        QTest::newRow("aux") << "AuxTimer" << 3 << "32768"
                             << "Aux Timer invalid, must be between 0 and 32767"
                             << "Aux Audio Timer 3";
        // The inner blank must make the text invalid; it must not be squeezed out to give 12.
        QTest::newRow("general blank inside")
            << "GeneralTimerSet" << 4 << "1 2"
            << "General Timer invalid, must be between 0 and 32767"
            << "General Timer 4";
        QTest::newRow("fan") << "FanTimer" << 0 << "256"
                             << "Fan Timer invalid, must be between 0 and 255"
                             << "Fan Timer";
        QTest::newRow("delay") << "XmtDelaySet" << 0 << "99999"
                               << "Speech/CW Delay Before Transmit invalid, must be between 0 and "
                                  "32767"
                               << "Speech/CW Delay Before Transmit";
    }
    void invalidValueWarnsWithTheFieldsTexts() {
        QFETCH(QString, field);
        QFETCH(int, control);
        QFETCH(QString, text);
        ScriptedUi ui;
        const int row = editor->findField(field, control);
        // The spy has to exist before enter(), because the focus request is emitted during
        // validation.
        QSignalSpy focus(editor.get(), &EditorLogic::focusRequested);
        QVERIFY(!enter(qPrintable(field), control, text));
        QCOMPARE(ui.boxes.size(), 1);
        QTEST(ui.boxes[0].request.text, "message");
        QTEST(ui.boxes[0].request.title, "title");
        QCOMPARE(ui.boxes[0].request.icon, Icon::Exclamation);
        QCOMPARE(ui.boxes[0].request.buttons, Buttons::OK);
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus[0][0].toInt(), row);
        QCOMPARE(focus[0][1].toInt(), control);
        // The invalid text stays, red, with the field's code.
        QCOMPARE(editor->controlText(row, control), text);
        QVERIFY(editor->isRed(row, control));
        // The word keeps pointing at the rejected field, which lets a later Apply check it again.
        QCOMPARE(M.TimersPendingEdit, editor->field(row).code);
    }

    // The speech timer is in seconds and the pending ID timer in minutes, so 10 allows 10 × 60 =
    // 600 and 601 fails. A pending ID timer of 0 does not mean a limit of 0: speech may then go up
    // to 15300, which is 255 × 60.
    void speechTimerIsCheckedAgainstTheWorkingPendingIDTimer_data() {
        QTest::addColumn<QString>("pid");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<bool>("valid");
        QTest::newRow("10 min, 600 s") << "10"
                                       << "600" << true;
        QTest::newRow("10 min, 601 s") << "10"
                                       << "601" << false;
        QTest::newRow("0 min, 15300 s") << "0"
                                        << "15300" << true;
        QTest::newRow("0 min, 15301 s") << "0"
                                        << "15301" << false;
    }
    void speechTimerIsCheckedAgainstTheWorkingPendingIDTimer() {
        QFETCH(QString, pid);
        QFETCH(QString, speech);
        ScriptedUi ui;
        // Entered first and never applied, so the speech check passes or fails by the working
        // copy, not by the value in M.
        QVERIFY(enter("PIDTimer", 2, pid));
        QTEST(enter("IDSpeakTimer", 2, speech), "valid");
        if (!ui.boxes.isEmpty()) {
            QCOMPARE(ui.boxes[0].request.title, QStringLiteral("Port 2: Pending ID Speech Timer"));
            QCOMPARE(ui.boxes[0].request.text,
                     QStringLiteral("Invalid Pending ID Speech Timer, cannot be more than value of "
                                    "Pending ID Timer"));
        }
    }

    // Lowering the pending ID timer after the speech timer was accepted is caught by Apply.
    void applyChecksEverySpeechTimer() {
        ScriptedUi ui;
        // Leaving this box succeeds because its own check does not look at the speech timer; the
        // conflict only surfaces in Apply.
        QVERIFY(enter("PIDTimer", 2, QStringLiteral("4"))); // 300 s > 4 min
        QSignalSpy focus(editor.get(), &EditorLogic::focusRequested);
        QVERIFY(!editor->Apply_Click());
        // Two boxes in this order: the failing field's own warning, then the general notice that
        // nothing was applied.
        QCOMPARE(ui.titles(), (QStringList{"Port 2: Pending ID Speech Timer", "APPLY FAIL"}));
        QCOMPARE(ui.boxes[1].request.text,
                 QStringLiteral("Changes were NOT applied due to errors"));
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus[0][1].toInt(), 2);
        // Apply finishes its checks before it writes, so a failure leaves the model, the pending
        // word and the flags as they were.
        QCOMPARE(M.PIDTime[2], QStringLiteral("10"));
        QCOMPARE(M.TimersPendingEdit, 4);
        QCOMPARE(flagsSet(), 0);
    }

    // The field is checked again at the element where it was typed, whatever tab is on show.
    void applyRevalidatesThePendingFieldWhereItWasEdited() {
        ScriptedUi ui;
        editor->SSTab1_Click(1);
        editor->change(f("HangTimer1", 2), 2, QStringLiteral("300"));
        editor->SSTab1_Click(0);
        editor->change(f("FanTimer", 0), 0, QStringLiteral("7")); // valid, then a click
        // The fan edit had moved the pending word away, so the hang timer is edited again to be
        // the last field touched. Tab 0 is on show by now, which means CurrentPort is 1 while the
        // bad value belongs to port 2.
        editor->change(f("HangTimer1", 2), 2, QStringLiteral("300"));
        QCOMPARE(editor->CurrentPort, 1);
        M.DataSaved = true;
        QVERIFY(!editor->Apply_Click());
        QCOMPARE(ui.titles(), (QStringList{"Port 2: Hang Timer", "APPLY FAIL"}));
        QCOMPARE(M.HangTime1[2], QStringLiteral("12"));
        // The valid fan value is held back too: one bad field stops the whole Apply.
        QCOMPARE(M.FanTime, QStringLiteral("5"));
        QVERIFY(M.DataSaved);
        QCOMPARE(M.TimersPendingEdit, 100);

        // Once the bad value is corrected, the same Apply stores both edits, including the fan
        // value still waiting in the working copy.
        QVERIFY(enter("HangTimer1", 2, QStringLiteral("200")));
        QVERIFY(editor->Apply_Click());
        QCOMPARE(M.HangTime1[2], QStringLiteral("200"));
        QCOMPARE(M.FanTime, QStringLiteral("7"));
    }

    // Six values change but five flags are expected, since HangTimer1 and HangTimer3 of port 1
    // share HangTimeChanged[1]. The seventh action picks the value already stored and must raise
    // no flag.
    void applySetsOnlyTheChangedItemsFlags() {
        ScriptedUi ui;
        QVERIFY(enter("HangTimer1", 1, QStringLiteral("50")));
        QVERIFY(enter("HangTimer3", 1, QStringLiteral("51")));
        editor->click(f("MessageNumSet", 8), 8, 7); // port 3, Msg 2
        editor->click(f("GeneralTimerMacroSet", 6), 6, 9);
        editor->click(f("TimeoutLinkSet", 0), 0, 0);
        editor->click(f("TOTResetSet", 2), 2, 3);
        editor->click(f("TailMessageNumSet", 3), 3, 1); // unchanged
        // A click sets the word to 0 in place of the code left by the hang timer edits.
        QCOMPARE(M.TimersPendingEdit, 0);
        QVERIFY(editor->isRed(f("MessageNumSet", 8), 8));

        QVERIFY(editor->Apply_Click());
        QVERIFY(ui.boxes.isEmpty());
        QCOMPARE(M.HangTime1[1], QStringLiteral("50"));
        QCOMPARE(M.HangTime3[1], QStringLiteral("51"));
        // Message and macro choices are stored as two digits, so 7 becomes "07" and 9 becomes
        // "09", while TimeoutLink and TOTReset keep a single digit.
        QCOMPARE(M.P3MessageNum[2], QStringLiteral("07"));
        QCOMPARE(M.GeneralTimerMacro[6], QStringLiteral("09"));
        QCOMPARE(M.TimeoutLink, QStringLiteral("0"));
        QCOMPARE(M.TOTReset[2], QStringLiteral("3"));
        QVERIFY(M.HangTimeChanged[1]);
        QVERIFY(M.MessageNumChanged[3]);
        QVERIFY(M.GeneralTimerChanged[6]);
        QVERIFY(M.TimeoutLinkChanged);
        QVERIFY(M.TOTResetChanged[2]);
        QCOMPARE(flagsSet(), 5);
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.TimersPendingEdit, -1);
        QVERIFY(!editor->isRed(f("MessageNumSet", 8), 8));

        // A second Apply changes nothing and clears no flag.
        M.DataSaved = true;
        QVERIFY(editor->Apply_Click());
        QVERIFY(M.DataSaved);
        // Flags pile up over several Applies; one that finds no difference leaves the earlier five
        // standing.
        QCOMPARE(flagsSet(), 5);
    }

    // Unlike the hang timer, whose outer blanks are dropped, this field stores " 90" as typed, and
    // the leading blank then makes it invalid.
    void generalTimerKeepsItsBlanks() {
        ScriptedUi ui;
        editor->change(f("GeneralTimerSet", 2), 2, QStringLiteral(" 90"));
        QCOMPARE(editor->working(f("GeneralTimerSet", 2), 2), QStringLiteral(" 90"));
        QVERIFY(!editor->validate(f("GeneralTimerSet", 2), 2));
    }

    // Only the exact text "0" disables the macro. "00" and an empty box leave it enabled because
    // the text is compared, not its number, and change() alone does not turn blank into "0".
    void inactivityMacroFollowsTheInactivityTimer_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("0") << "0" << false;
        QTest::newRow("00") << "00" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("5") << "5" << true;
    }
    void inactivityMacroFollowsTheInactivityTimer() {
        QFETCH(QString, text);
        // The macro starts out disabled, so the rows that expect true prove that typing alone
        // switches it on.
        QCOMPARE(editor->enabledState(QStringLiteral("InActivityMacroSet"), 2), false);
        editor->change(f("InactiveTimer", 2), 2, text);
        QTEST(*editor->enabledState(QStringLiteral("InActivityMacroSet"), 2), "enabled");
    }

    void tailMessageNoneFreezesTheTailCounter() {
        const int counter = f("TailCounterSet", 1);
        // Choice 0 disables the counter, the timer and both labels for port 1 only; port 2 is
        // checked below to be untouched.
        editor->click(f("TailMessageNumSet", 1), 1, 0);
        for (const char* c :
             {"TailCounterSet", "AnnounceTimer", "TailCounterLabel", "TailTimerLabel"})
            QCOMPARE(editor->enabledState(QString::fromLatin1(c), 1), false);
        QCOMPARE(editor->enabledState(QStringLiteral("TailCounterSet"), 2), true);
        // An edit to the frozen counter is ignored by the working copy, which stays at "3" and
        // black, yet the pending word still takes the field's code, 16.
        editor->change(counter, 1, QStringLiteral("9"));
        QCOMPARE(editor->working(counter, 1), QStringLiteral("3"));
        QVERIFY(!editor->isRed(counter, 1));
        QCOMPARE(M.TimersPendingEdit, 16);
    }

    void cancelChangesAsksAndRestoresOnYes() {
        ScriptedUi ui;
        // Answers are used up in order: No for the first Cancel Changes, Yes for the second.
        ui.answers({Answer::No, Answer::Yes});
        const int hang = f("HangTimer1", 3);
        // Out of range on purpose and never validated: cancelling has to work without the text
        // being checked first.
        editor->change(hang, 3, QStringLiteral("999"));
        editor->click(f("FanSelect", 0), 0, 1);
        M.DataSaved = true;

        // False means the user declined, and the text, the colour and the pending word all stay as
        // they were.
        QVERIFY(!editor->CancelChanges_Click());
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].request.title, QStringLiteral("TIMER CANCEL CHANGES"));
        QCOMPARE(ui.boxes[0].request.text,
                 QStringLiteral("This will cancel all Timer changes made since your last Timer "
                                "'Apply' or Timer 'Cancel'\r\n\r\nYes to proceed, No to return to "
                                "editing without cancelling"));
        QCOMPARE(ui.boxes[0].request.buttons, Buttons::YesNo);
        QCOMPARE(ui.boxes[0].request.icon, Icon::Question);
        QCOMPARE(editor->controlText(hang, 3), QStringLiteral("999"));
        QVERIFY(editor->isRed(hang, 3));
        QCOMPARE(M.TimersPendingEdit, 0);

        // After Yes the working copy is filled from the model again, which clears the red and sets
        // the word to -1. The model is only read, so DataSaved stays true and no flag is raised.
        QVERIFY(editor->CancelChanges_Click());
        QCOMPARE(editor->controlText(hang, 3), QStringLiteral("13"));
        QCOMPARE(editor->working(f("FanSelect", 0), 1), QStringLiteral("0"));
        QVERIFY(!editor->isRed(hang, 3));
        QVERIFY(!editor->isRed(f("FanSelect", 0), 0));
        QCOMPARE(M.TimersPendingEdit, -1);
        QCOMPARE(M.HangTime1[3], QStringLiteral("13"));
        QVERIFY(M.DataSaved);
        QCOMPARE(flagsSet(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTimersLogic)
#include "test_timers_logic.moc"
