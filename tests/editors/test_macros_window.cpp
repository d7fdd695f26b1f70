// The Macros window through its real widgets: macros and codes checked when left, the
// function list, port restrictions and receiver macros, Apply and Cancel Changes.

#include "editors/macros/widgets/macros_window.h"
#include "model/tables/program_init.h"
#include "model/tables/widgets/table_widgets.h"
#include "tests/editors/test_macros_fixture.h"
#include "tests/editors/window_driver.h"
#include "tests/link/dtmf_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/test_home.h"

#include <QHelpEvent>
#include <QListWidget>

using namespace kvx;
using kvx::test::NoneStored;
using kvx::test::WindowDriver;

// Each test gets a freshly filled model and a window built from it, driven by clicks and keys
// through d, whose ui records the message boxes and gives the queued answers. Rows are numbered 1
// to 90 throughout: 1 to 40 are M.Macro, 41 to 90 are M.ShortMacro at the number less 40, so row
// 45 is ShortMacro[5]. MacrosPendingEdit is -1 after a load and after a successful Apply.
class TestMacrosWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowDriver> d;
    MacrosWindow* window() const { return static_cast<MacrosWindow*>(d->window.get()); }
    // Brings the row's tab forward first, as the box is to be clicked or typed into; a check that
    // only reads can call macroBox directly.
    QLineEdit* macro(int n) const {
        showTabOf(n);
        return window()->macroBox(n);
    }
    QLineEdit* code(int n) const {
        showTabOf(n);
        return window()->codeBox(n);
    }
    // Tabs 0 to 3 hold ten rows each, tabs 4 and 5 twenty, tab 6 the last ten. Row 40 gives 39 /
    // 10 = 3, row 41 gives 4 + 0 / 20 = 4, row 80 gives 4 + 39 / 20 = 5.
    void showTabOf(int n) const {
        const int tab = n <= 40 ? (n - 1) / 10 : n <= 80 ? 4 + (n - 41) / 20 : 6;
        if (window()->SSTab1()->currentIndex() != tab) d->clickTab(window()->SSTab1(), tab);
    }
    QString counter() const { return d->child<QLineEdit>(QStringLiteral("CharCounter"))->text(); }
    QComboBox* choice(const char* name) const {
        showTabOf(90);
        return d->combo(QString::fromLatin1(name));
    }
    // The text is matched against the start of a row, so callers pass the number with its blank,
    // as in "020 ". A QVERIFY that fails here returns from this helper only; the calling test runs
    // on and is reported as failed.
    void doubleClickFunction(const QString& text) const {
        QListWidget* list = window()->FunctionList();
        const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchStartsWith);
        QVERIFY(!items.isEmpty());
        // visualItemRect counts from the viewport, so the row has to be scrolled into view before
        // its middle can be clicked.
        list->scrollToItem(items.first());
        d->doubleClick(list->viewport(), list->visualItemRect(items.first()).center());
    }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    void init() {
        test::loadMacrosModel();
        d = std::make_unique<WindowDriver>(EditorId::Macros);
    }
    void cleanup() { d.reset(); }

    void loadShowsTheModelAllBlack() {
        QCOMPARE(window()->windowTitle(), QStringLiteral("Macros"));
        QCOMPARE(window()->SSTab1()->count(), 7);
        QCOMPARE(window()->SSTab1()->tabText(6),
                 QStringLiteral("81-90/Port Restrictions/RcvMacro"));
        QCOMPARE(window()->SSTab1()->currentIndex(), 0);
        QCOMPARE(window()->macroBox(1)->text(), QStringLiteral("001 002"));
        QCOMPARE(window()->macroBox(2)->text(), NoneStored);
        QCOMPARE(window()->codeBox(45)->text(), QStringLiteral("109045"));
        QCOMPARE(window()->macroBox(45)->text(), QStringLiteral("020 021"));
        QCOMPARE(window()->MacroNum()->currentText(), QStringLiteral("1"));
        QCOMPARE(d->combo(QStringLiteral("PortToAllow"))->currentText(),
                 QStringLiteral("All Ports"));
        // "05" in the model is the entry "5", shown black and left as it is.
        showTabOf(90);
        QVERIFY(d->choose(window()->RcvMacroPortSet(), QStringLiteral("2")));
        QCOMPARE(d->combo(QStringLiteral("RcvMacroActiveSet"))->currentText(), QStringLiteral("5"));
        QCOMPARE(d->combo(QStringLiteral("RcvMacroInactiveSet"))->currentText(),
                 QStringLiteral("16"));
        QVERIFY(d->allBlack());
        QCOMPARE(M.MacrosPendingEdit, -1);
        QCOMPARE(window()->FunctionList()->count(), 879);

        // Apply without an edit must not write the shown "5" over the stored "05"; comparing the
        // two as plain texts would set the changed flag here.
        d->click(d->button(QStringLiteral("Apply")));
        QVERIFY(M.DataSaved);
        QCOMPARE(M.RcvMacroActive[2], QStringLiteral("05"));
        QVERIFY(!M.RcvMacroActiveChanged[2]);
    }

    // An empty "text" column means the macro is accepted; otherwise it is the exact message
    // expected. "counted" is in units, not in functions: the rows below bear out one unit for 001,
    // two for 256 and 300, three for 600 and four for 999.
    void macroChecks_data() {
        QTest::addColumn<int>("macro");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("text");
        const QString invalid = QStringLiteral("Macro contains invalid macro functions");
        // The blanks are tidied to one although the macro is refused; "12" and "7" are not padded
        // to three digits, and that alone makes them invalid.
        QTest::newRow("numbers without leading zeros") << 3 << "12  7"
                                                       << "12 7"
                                                       << "2" << invalid;
        QTest::newRow("three-digit numbers") << 3 << " 012  007 "
                                             << "012 007"
                                             << "2"
                                             << "";
        QTest::newRow("fifteen functions") << 1
                                           << "001 002 003 004 005 006 007 008 009 010 011 "
                                              "012 013 014 015"
                                           << "001 002 003 004 005 006 007 008 009 010 011 012 "
                                              "013 014 015"
                                           << "15"
                                           << "";
        QTest::newRow("sixteen functions")
            << 1 << "001 002 003 004 005 006 007 008 009 010 011 012 013 014 015 016"
            << "001 002 003 004 005 006 007 008 009 010 011 012 013 014 015 016"
            << "16"
            << "Macro contains more than 15 functions";
        QTest::newRow("two functions of two units") << 40 << "001 002 003 004 005 006 256 300"
                                                    << "001 002 003 004 005 006 256 300"
                                                    << "10"
                                                    << "";
        // 3 + 2 + 1 = 6 units from three functions, just at a short macro's limit.
        QTest::newRow("short macro of six units") << 45 << "600 256 001"
                                                  << "600 256 001"
                                                  << "6"
                                                  << "";
        QTest::newRow("short macro of seven units") << 90 << "001 002 003 004 005 006 007"
                                                    << "001 002 003 004 005 006 007"
                                                    << "7"
                                                    << "Macro contains more than 6 functions";
        // Four units would fit a short macro's six, so the refusal comes from the unknown number
        // and not from the size.
        QTest::newRow("unknown function") << 61 << "999"
                                          << "999"
                                          << "4" << invalid;
        // Macro 1 was loaded with two functions, so "NONE STORED" here shows that emptying a box
        // clears the macro and does not bring the old text back.
        QTest::newRow("emptied") << 1 << ""
                                 << "NONE STORED"
                                 << "0"
                                 << "";
        QTest::newRow("none") << 1 << "none"
                              << "NONE STORED"
                              << "0"
                              << "";
    }
    void macroChecks() {
        QFETCH(int, macro);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QLineEdit* box = this->macro(macro);
        QLineEdit* next = code(macro);
        // The code box of the same row takes the focus, and this leaving of the macro box is what
        // runs the check.
        d->enter(box, typed, next);
        QTEST(box->text(), "shown");
        QTEST(counter(), "counted");
        if (text.isEmpty()) {
            QVERIFY(d->ui.boxes.isEmpty());
            QCOMPARE(d->focus(), next);
        } else {
            QCOMPARE(d->ui.titles(),
                     QStringList{QStringLiteral("Macro ") + QString::number(macro)});
            QCOMPARE(d->ui.texts().first(), text);
            QCOMPARE(d->focus(), box);
        }
        d->click(d->button(QStringLiteral("Apply")));
        // With a refused macro, Apply must not set the word to -1, so the edit still counts as
        // pending.
        QCOMPARE(M.MacrosPendingEdit == -1, text.isEmpty());
    }

    void codeChecks_data() {
        QTest::addColumn<int>("macro");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        // An emptied code box is filled again with "1090" and the row number, 109045 for row 45,
        // which is also the code the fixture loaded.
        QTest::newRow("emptied short code") << 45 << ""
                                            << "109045"
                                            << "";
        QTest::newRow("emptied long code") << 7 << " "
                                           << "10907"
                                           << "";
        // Lower case is raised before the check: the DTMF keys are 0 to 9, A to D, * and #, so
        // "a*b#" passes as "A*B#" while "12e" becomes "12E" and fails on the E.
        QTest::newRow("lower case") << 7 << "a*b#"
                                    << "A*B#"
                                    << "";
        QTest::newRow("eight keys") << 50 << "12345678"
                                    << "12345678"
                                    << "";
        QTest::newRow("nine keys") << 50 << "123456789"
                                   << "123456789"
                                   << "Macro Code must be 1 to 8 characters DTMF characters";
        QTest::newRow("not a key") << 7 << "12e"
                                   << "12E"
                                   << "Macro Code must be 1 to 8 DTMF characters";
    }
    void codeChecks() {
        QFETCH(int, macro);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QLineEdit* box = code(macro);
        d->enter(box, typed, this->macro(macro));
        QTEST(box->text(), "shown");
        if (text.isEmpty()) {
            QVERIFY(d->ui.boxes.isEmpty());
        } else {
            QCOMPARE(d->ui.titles(),
                     QStringList{QStringLiteral("Macro Code ") + QString::number(macro)});
            QCOMPARE(d->ui.texts().first(), text);
            QCOMPARE(d->focus(), box);
        }
    }

    // The counter shows the size of the macro box last entered, changed or checked, and so of
    // the last box that a load, Cancel Changes or an erase showed anew.
    void functionCounterFollowsTheBoxesShown_data() {
        QTest::addColumn<QString>("macro90"); // as loaded
        QTest::addColumn<QString>("typed");   // into macro 3; "" for nothing
        QTest::addColumn<QString>("then");    // the button pressed next; "" for none
        QTest::addColumn<QString>("counted");
        // Macro 90 is the last box shown at load and so decides the count: "001 300" in the next
        // row gives 1 + 2 = 3.
        QTest::newRow("loaded, macro 90 empty") << NoneStored << ""
                                                << ""
                                                << "0";
        QTest::newRow("loaded, macro 90 with functions") << "001 300"
                                                         << ""
                                                         << ""
                                                         << "3";
        QTest::newRow("typed") << NoneStored << "001 002 003 004"
                               << ""
                               << "4";
        QTest::newRow("applied") << NoneStored << "001 002 003 004"
                                 << "Apply"
                                 << "4";
        QTest::newRow("changes cancelled") << NoneStored << "001 002 003 004"
                                           << "CancelChanges"
                                           << "0";
        // A count of 0 can come neither from the 3 units loaded in macro 90 nor from the 4 typed,
        // only from the erased boxes.
        QTest::newRow("all erased") << "001 300"
                                    << "001 002 003 004"
                                    << "Erase"
                                    << "0";
    }
    void functionCounterFollowsTheBoxesShown() {
        QFETCH(QString, macro90);
        QFETCH(QString, typed);
        QFETCH(QString, then);
        // Erased by radio, on a transmitter and sound card that only listen.
        test::TestHome home;
        test::ManualClock clock;
        test::FakePttPort ptt;
        test::AirRecorder air(&ptt);
        // The window made by init() goes first: macro 90 has to be in the model before a new
        // window loads it. ShortMacro[50] is that macro, 50 + 40 = 90.
        d.reset();
        test::loadMacrosModel();
        M.ShortMacro[50] = macro90;
        M.ComPort = 0;
        M.DTMFComPort = 2;
        d = std::make_unique<WindowDriver>(EditorId::Macros);
        if (!typed.isEmpty()) d->type(macro(3), typed);
        if (!then.isEmpty()) {
            // Answers are queued before the click, since the message boxes open inside it. Cancel
            // Changes takes one of the two.
            d->ui.answers({Answer::Yes, Answer::Yes});
            d->click(d->button(then));
        }
        QTEST(counter(), "counted");
        if (then == QLatin1String("Erase"))
            QCOMPARE(d->ui.titles().last(), QStringLiteral("MACROS ERASED"));
    }

    // Entering an empty macro empties its box for typing and counts as an edit; leaving it
    // untouched shows "NONE STORED" again, black, and Apply then copies nothing.
    void enteringAnEmptyMacro() {
        d->click(macro(2));
        QCOMPARE(window()->macroBox(2)->text(), QString());
        QVERIFY(d->isRed(window()->macroBox(2)));
        QCOMPARE(M.MacrosPendingEdit, 1);
        d->click(code(2));
        QCOMPARE(window()->macroBox(2)->text(), NoneStored);
        QVERIFY(!d->isRed(window()->macroBox(2)));
        // Entering has already marked the edit, and leaving the box untouched does not take the
        // mark back; the Apply below resets it to -1.
        QCOMPARE(M.MacrosPendingEdit, 1);
        d->click(macro(46));
        QCOMPARE(M.MacrosPendingEdit, 3);
        d->click(code(46));
        d->click(d->button(QStringLiteral("Apply")));
        QVERIFY(d->ui.boxes.isEmpty());
        QVERIFY(M.DataSaved);
        QCOMPARE(M.Macro[2], NoneStored);
        QCOMPARE(M.MacrosPendingEdit, -1);
    }

    // Functions go into the macro of the row last entered, at its caret, also when its code
    // box was entered last; the list does not check the macro, so several go in first.
    void functionListInsertsIntoTheRowLastEntered() {
        // Only the code box of row 12 is clicked; the functions still go to its macro box, behind
        // the loaded "256".
        d->click(code(12));
        doubleClickFunction(QStringLiteral("020 "));
        QCOMPARE(window()->macroBox(12)->text(), QStringLiteral("256 020"));
        doubleClickFunction(QStringLiteral("300 "));
        QCOMPARE(window()->macroBox(12)->text(), QStringLiteral("256 020 300"));
        QCOMPARE(counter(), QStringLiteral("5")); // 256 and 300 take two units each
        QVERIFY(d->ui.boxes.isEmpty());

        d->click(code(81)); // short macro 41, "NONE STORED"
        doubleClickFunction(QStringLiteral("020 "));
        QCOMPARE(window()->macroBox(81)->text(), QStringLiteral("020 ")); // caret after 020

        // A separator row has no function.
        QListWidget* list = window()->FunctionList();
        QListWidgetItem* separator = nullptr;
        for (int i = 0; i < list->count() && !separator; ++i)
            if (list->item(i)->data(ItemNumberRole).toInt() == 0) separator = list->item(i);
        QVERIFY(separator);
        // The handler is called directly with the row whose ItemNumberRole is 0; the text must
        // come out unchanged.
        window()->FunctionList_DblClick(separator);
        QCOMPARE(window()->macroBox(81)->text(), QStringLiteral("020 "));

        // The trailing blank in box 81 does not reach the model, which gets "020". Macro and code
        // have separate flags, so entering code box 12 without typing sets none for that code.
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.Macro[12], QStringLiteral("256 020 300"));
        QCOMPARE(M.ShortMacro[41], QStringLiteral("020"));
        QVERIFY(M.MacroChanged[12] && M.ShortMacroChanged[41]);
        QVERIFY(!M.MacroCodeChanged[12]);
    }

    // A port restriction or receiver macro chosen alone leaves the pending-edit word: the
    // tab may be left, and Apply still copies it.
    void choicesLeaveThePendingEditWord() {
        showTabOf(90);
        // MacroNum picks the macro whose restriction PortToAllow shows, so the choice for 17 has
        // to outlive the change to macro 2 below and still reach the model as "13".
        QVERIFY(d->choose(window()->MacroNum(), QStringLiteral("17")));
        QComboBox* ports = d->combo(QStringLiteral("PortToAllow"));
        QVERIFY(d->choose(ports, QStringLiteral("Ports 1 & 3")));
        QVERIFY(d->isRed(ports));
        QVERIFY(d->choose(window()->RcvMacroPortSet(), QStringLiteral("3")));
        QVERIFY(d->choose(d->combo(QStringLiteral("RcvMacroInactiveSet")), QStringLiteral("7")));
        QCOMPARE(M.MacrosPendingEdit, -1);
        QVERIFY(d->choose(window()->MacroNum(), QStringLiteral("2")));
        QCOMPARE(ports->currentText(), QStringLiteral("Ports 1 & 2"));
        QVERIFY(!d->isRed(ports));

        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.PortToAllow[17], QStringLiteral("13"));
        QCOMPARE(M.RcvMacroInactive[3], QStringLiteral("7"));
        // Exactly one of the 90 flags may be set, the one for macro 17.
        for (int i = 1; i <= 90; ++i) QCOMPARE(M.PortToAllowChanged[i], i == 17);
        QVERIFY(M.RcvMacroInactiveChanged[3] && !M.RcvMacroActiveChanged[3]);
        QCOMPARE(window()->MacroNum()->currentText(), QStringLiteral("2"));
    }

    void toolTipsDescribeTheFunctions() {
        const auto tipOf = [](QLineEdit* box) {
            // The event is sent straight to the box, without waiting for a hovering mouse;
            // toolTip() is read only afterwards, when the window has had its chance to set the
            // text.
            QHelpEvent e(QEvent::ToolTip, box->rect().center(),
                         box->mapToGlobal(box->rect().center()));
            QApplication::sendEvent(box, &e);
            return box->toolTip();
        };
        QCOMPARE(tipOf(window()->macroBox(1)),
                 QStringLiteral("Port 1 Carrier & Tone Access | Port 2 Carrier & Tone  Access"));
        QCOMPARE(tipOf(window()->macroBox(2)), QString());
        // The tip follows the text in the box, here not yet checked, and puts ***ERROR*** in place
        // of the unknown 999.
        d->type(macro(3), QStringLiteral("001 999"));
        QCOMPARE(tipOf(window()->macroBox(3)),
                 QStringLiteral("Port 1 Carrier & Tone Access | ***ERROR***"));
    }

    // With an invalid macro waiting, DoApply checks it first and copies nothing.
    void doApplyChecksTheMacroEditedLast() {
        // Code 3 is valid and left properly. Macro 5 then gets "1", invalid because it has fewer
        // than three digits, and keeps the focus, so no check of it has run yet.
        d->enter(code(3), QStringLiteral("55"), macro(5));
        QTest::keyClicks(macro(5), QStringLiteral("1"));
        // Called directly, so that no change of focus checks macro 5 beforehand.
        window()->DoApply();
        QCOMPARE(d->ui.titles(), (QStringList{"Macro 5", "APPLY FAIL"}));
        // The valid code 3 is held back too: one refused macro stops the whole copy.
        QCOMPARE(M.MacroCode[3], QStringLiteral("10903"));
        QCOMPARE(M.MacrosPendingEdit, 1);
    }

    void cancelChanges() {
        d->type(macro(1), QStringLiteral("x"));
        // The first click is answered No and keeps "x", the second Yes and brings the loaded text
        // back. Although "x" is no valid macro, the button raises no check of it: the only title
        // is its own.
        d->ui.answers({Answer::No, Answer::Yes});
        d->click(d->button(QStringLiteral("CancelChanges")));
        QCOMPARE(d->ui.titles(), QStringList{"MACRO CANCEL CHANGES"});
        QCOMPARE(d->ui.texts().first(),
                 QStringLiteral("This will cancel all Macro changes made since your last Macro "
                                "'Apply' or Macro 'Cancel'\r\n\r\nYes to proceed, No to return to "
                                "editing without cancelling"));
        QCOMPARE(macro(1)->text(), QStringLiteral("x"));
        d->click(d->button(QStringLiteral("CancelChanges")));
        QCOMPARE(macro(1)->text(), QStringLiteral("001 002"));
        QVERIFY(d->allBlack());
        QCOMPARE(M.MacrosPendingEdit, -1);
        QVERIFY(!M.MacroChanged[1]);
    }
};

QTEST_MAIN(TestMacrosWindow)
#include "test_macros_window.moc"
