// The access-code dialog through its real widgets: current codes in the clear, red new codes, the
// check made when a New box is left, the buttons that wait for it (all but Cancel Changes),
// Close's guard, and a send to a simulated controller.

#include "editors/unlock/widgets/frm_unlock.h"
#include "tests/editors/test_specialcodes_input.h"
#include "tests/editors/test_unlock_fixture.h"
#include "tests/link/test_serial_fixture.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kvx;
using namespace kvx::test;

// Each test starts on a fresh dialog that init() builds from a known model, then types into its
// boxes and presses its buttons. What follows is read back from three places: the message boxes
// recorded by `ui`, the focus, and the codes held in `M` and the database. Ports count from 1 in
// the model but from 0 in the dialog, so `M.NewPortUnlock[3]` belongs to `newBox(2)`. The dialog
// must be opened after the model is set up and go before the `ui` and home it runs with.
class TestUnlockWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    std::unique_ptr<ScriptedUi> ui;
    std::unique_ptr<frmUnlock> dialog;

    // Finds the button by object name and gives null when there is none. Most callers use the
    // result unchecked; the first test verifies all five names.
    QPushButton* button(const char* name) const {
        return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The focus checks need an active window, since `QApplication::focusWidget()` is null without
    // one. A failed QVERIFY here is recorded but returns only from open(), not from its caller.
    void open() {
        dialog = std::make_unique<frmUnlock>();
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }

private Q_SLOTS:
    // Qt Test runs this before each test and each data row, so no code typed in one reaches the
    // next.
    void init() {
        home = std::make_unique<TestHome>();
        ui = std::make_unique<ScriptedUi>();
        M = SettingsModel{};
        ClearAllData();
        loadAccessCodes(*home);
        // Port 3 gets a new code already waiting before the dialog opens, which lets the tests
        // tell saved new codes from edits made in the dialog.
        M.NewPortUnlock[3] = QStringLiteral("3210");
        open();
    }
    // Also called from within sendToASimulatedController(). Qt Test then runs it again afterwards,
    // which is harmless because resetting an empty pointer does nothing.
    void cleanup() {
        dialog.reset();
        ui.reset();
        home.reset();
    }

    void opensWithCurrentCodesInTheClearAndNewCodesRed() {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Unlock, Lock, and Terminator"));
        QVERIFY(dialog->isModal());
        QStringList labels;
        for (QLabel* l : dialog->findChildren<QLabel*>()) labels.append(l->text());
        for (const char* t :
             {"Current", "New", "Port 1 Unlock", "Port 3 Unlock", "Global Lock", "Terminator"})
            QVERIFY2(labels.contains(QString::fromLatin1(t)), t);
        // The owner reads the codes in force here, as they are.
        const std::pair<const char*, const char*> current[] = {
            {"CurrentPortUnlock1", UnlockPort1},
            {"CurrentPortUnlock2", UnlockPort2},
            {"CurrentPortUnlock3", UnlockPort3},
            {"CurrentLock", LockCode},
            {"CurrentTerminator", TerminatorKey}};
        // The index is the dialog's own item number, so the table must keep that order, ports then
        // lock then terminator, and hold `ItemCount` entries.
        for (int i = 0; i < UnlockLogic::ItemCount; ++i) {
            QLineEdit* box = dialog->findChild<QLineEdit*>(QString::fromLatin1(current[i].first));
            QVERIFY2(box, current[i].first);
            QCOMPARE(dialog->currentBox(i), box);
            // `displayText()` is what the echo mode leaves visible. In a password box `text()`
            // would still return the code, so comparing that would not prove it is readable.
            QCOMPARE(box->displayText(), QString::fromLatin1(current[i].second));
            QVERIFY(box->isReadOnly());
        }
        QCOMPARE(dialog->newBox(2)->objectName(), QStringLiteral("NewPortUnlockSet3"));
        QCOMPARE(dialog->newBox(2)->text(), QStringLiteral("3210"));
        QVERIFY(isRed(dialog->newBox(2)));
        QVERIFY(!isRed(dialog->newBox(0)));
        QCOMPARE(dialog->newBox(0)->echoMode(), QLineEdit::Normal);
        for (const char* b : {"cmdSend", "cmdSave", "cmdRecord", "cmdCancel", "cmdClose"})
            QVERIFY2(button(b), b);
        QCOMPARE(button("cmdSend")->text(), QStringLiteral("&Send to the controller NOW"));
        QCOMPARE(button("cmdSave")->text(),
                 QStringLiteral("Save to send to the controller &LATER"));
        QCOMPARE(button("cmdRecord")->text(), QStringLiteral("&Record changes already made"));
        QCOMPARE(button("cmdCancel")->text(), QStringLiteral("Ca&ncel Changes"));
        QCOMPARE(button("cmdClose")->text(), QStringLiteral("&Close"));
        QCOMPARE(dialog->logic().UnlockPendingEdit, -1);
        // The waiting 3210 is red but was not edited here, so Close goes through without the
        // "Unapplied Changes" warning.
        QTest::mouseClick(button("cmdClose"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // Codes loaded in conflict with the terminator: the boxes show them and the warning names
    // the digit the user sees in them.
    void aConflictNamesTheTerminatorShownBesideIt() {
        // The dialog from init() was filled from the sound codes, so it is dropped and a new one
        // opened once the model holds the conflict.
        dialog.reset();
        M.CurrentPortUnlock[2] = QStringLiteral("4#");
        M.Lock = QStringLiteral("#");
        open();
        QCOMPARE(dialog->currentBox(1)->displayText(), QStringLiteral("4#"));
        QCOMPARE(dialog->currentBox(UnlockLogic::LockItem)->displayText(), QStringLiteral("#"));
        QCOMPARE(dialog->currentBox(UnlockLogic::TerminatorItem)->displayText(),
                 QStringLiteral("#"));
        // Both port 2 and the lock contain "#", yet one press gives one warning, for the port
        // first.
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        QCOMPARE(ui->titles(), QStringList{"Unlock Code and Terminator Conflict"});
        QCOMPARE(ui->texts(),
                 QStringList{"Port 2 Unlock Code cannot contain the Terminator Digit'#'"});
        // The conflict is in the current code, but that box is read-only, so the focus goes to the
        // New box where it can be mended.
        QCOMPARE(QApplication::focusWidget(), dialog->newBox(1));

        // Mended in the dialog: a new code for port 2 leaves the lock's conflict to tell.
        type(dialog->newBox(1), QStringLiteral("45"));
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        QCOMPARE(ui->titles().last(), QStringLiteral("Lock Code and Terminator Conflict"));
        QCOMPARE(QApplication::focusWidget(), dialog->newBox(UnlockLogic::LockItem));
        // The port's new code is in the model even though this press ended in the lock's warning.
        QCOMPARE(M.NewPortUnlock[2], QStringLiteral("45"));
    }

    // Every button but Cancel Changes waits for the box being left to hold a valid code.
    void anInvalidBoxKeepsTheFocusFromEveryButton_data() {
        QTest::addColumn<QString>("button");
        // Titles expected after the first warning. Send asks and, answered No, reports that
        // nothing was sent; Close still stops at its guard because the valid code is an unapplied
        // edit.
        QTest::addColumn<QStringList>("thenShown"); // once the code is valid
        QTest::newRow("Send") << "cmdSend"
                              << QStringList{"UPDATE CONTROLLER", "CONTROLLER NOT UPDATED"};
        QTest::newRow("Save") << "cmdSave" << QStringList{};
        QTest::newRow("Record") << "cmdRecord" << QStringList{};
        QTest::newRow("Close") << "cmdClose" << QStringList{"Unapplied Changes"};
    }
    void anInvalidBoxKeepsTheFocusFromEveryButton() {
        QFETCH(QString, button);
        QFETCH(QStringList, thenShown);
        QLineEdit* lock = dialog->newBox(UnlockLogic::LockItem);
        // Five characters, one over the limit of four. The box accepts them all and turns red
        // while typing, before any button is pressed.
        type(lock, QStringLiteral("12345"));
        QVERIFY(isRed(lock));
        // The fetched `button` string hides the helper of the same name, hence `this->`.
        QTest::mouseClick(this->button(qPrintable(button)), Qt::LeftButton);
        QCOMPARE(ui->titles(), QStringList{"Lock Code"});
        QCOMPARE(ui->texts(),
                 QStringList{"Lock code invalid.  Must be between 1 and 4 DTMF characters"});
        QCOMPARE(QApplication::focusWidget(), lock);
        QVERIFY(dialog->isVisible());
        // Neither the current lock code nor the new one has changed, so the button's own action
        // did not run.
        QCOMPARE(M.Lock, QStringLiteral("77"));
        QCOMPARE(M.NewLock, QString());

        // Corrected, the same button acts.
        type(lock, QStringLiteral("1234"));
        ui->answer(Answer::No);
        QTest::mouseClick(this->button(qPrintable(button)), Qt::LeftButton);
        // `mid(1)` drops the "Lock Code" warning from the first press and leaves only what the
        // second one showed.
        QCOMPARE(ui->titles().mid(1), thenShown);
        // Save stores the code as the new one still to be sent, while Record makes it the current
        // one.
        if (button == QLatin1String("cmdSave")) QCOMPARE(M.NewLock, QStringLiteral("1234"));
        if (button == QLatin1String("cmdRecord")) QCOMPARE(M.Lock, QStringLiteral("1234"));
    }

    void leavingForAnotherBoxOrByShortcutChecksToo() {
        QLineEdit* port1 = dialog->newBox(0);
        // Three characters are within the length limit, so it is the E, not a DTMF digit, that
        // fails.
        type(port1, QStringLiteral("12E"));
        QTest::mouseClick(dialog->newBox(1), Qt::LeftButton);
        QTRY_COMPARE(ui->titles(), QStringList{"Unlock Code Port 1"});
        QCOMPARE(QApplication::focusWidget(), port1);

        QTest::keyClick(port1, Qt::Key_S, Qt::AltModifier); // "&Send ..."
        // A second copy of the same title shows that the check ran again and that Send never
        // reached its "UPDATE CONTROLLER" question.
        QCOMPARE(ui->titles(), (QStringList{"Unlock Code Port 1", "Unlock Code Port 1"}));
        QCOMPARE(QApplication::focusWidget(), port1);

        // Enter in a box presses no button.
        QTest::keyClick(port1, Qt::Key_Return);
        // A QDialog normally passes Enter to a default button. The count staying at two shows that
        // no button acted on it.
        QCOMPARE(ui->boxes.size(), 2);
        QVERIFY(dialog->isVisible());
    }

    // A press as the window system delivers it: to the dialog's window, which picks the button.
    void pressesFromTheWindowSystemAreCheckedToo() {
        QLineEdit* lock = dialog->newBox(UnlockLogic::LockItem);
        type(lock, QStringLiteral("E"));
        QPushButton* save = button("cmdSave");
        // The window takes positions in its own coordinates, so the centre of the button is mapped
        // to the dialog first.
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {},
                          save->mapTo(dialog.get(), save->rect().center()));
        QCoreApplication::processEvents();
        QCOMPARE(ui->titles(), QStringList{"Lock Code"});
        QCOMPARE(QApplication::focusWidget(), lock);
        QCOMPARE(M.NewLock, QString());
    }

    void cancelChangesDoesNotCheckAndRestoresOnYes() {
        QLineEdit* term = dialog->newBox(UnlockLogic::TerminatorItem);
        type(term, QStringLiteral("##"));
        ui->answer(Answer::No);
        QTest::mouseClick(button("cmdCancel"), Qt::LeftButton);
        // Only the cancel question appears, with no "Terminator Code" warning, although the box
        // being left holds a code the check refuses.
        QCOMPARE(ui->titles(), QStringList{"CANCEL UPDATE"});
        QCOMPARE(term->text(), QStringLiteral("##"));

        // Close checks the box left for Cancel Changes.
        QTest::mouseClick(button("cmdClose"), Qt::LeftButton);
        QCOMPARE(ui->titles().last(), QStringLiteral("Terminator Code"));
        QCOMPARE(QApplication::focusWidget(), term);

        ui->answer(Answer::Yes);
        QTest::mouseClick(button("cmdCancel"), Qt::LeftButton);
        // The terminator had no saved new code, so restoring empties its box, and the Close below
        // finds nothing to refuse.
        QCOMPARE(term->text(), QString());
        QVERIFY(!isRed(term));
        QCOMPARE(dialog->newBox(2)->text(), QStringLiteral("3210")); // saved new code back
        QTest::mouseClick(button("cmdClose"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }

    void closeWithEditsPendingStays() {
        // A valid code, so the check on leaving the box passes and the one warning comes from
        // Close's guard.
        type(dialog->newBox(1), QStringLiteral("5"));
        QTest::mouseClick(button("cmdClose"), Qt::LeftButton);
        QCOMPARE(ui->titles(), QStringList{"Unapplied Changes"});
        QVERIFY(dialog->isVisible());
        // The title bar's close is not guarded.
        dialog->close();
        QVERIFY(!dialog->isVisible());
    }

    void saveThroughTheButtons() {
        type(dialog->newBox(0), QStringLiteral("b1"));
        QTest::mouseClick(button("cmdSave"), Qt::LeftButton);
        QVERIFY(ui->boxes.isEmpty());
        // Typed as "b1", the code is saved in capitals, and the model, the database and the box
        // all show "B1".
        QCOMPARE(M.NewPortUnlock[1], QStringLiteral("B1"));
        QCOMPARE(databaseKey(QStringLiteral("NewPortUnlock(1)")), QStringLiteral("B1"));
        // This code was set only in the model and never edited in the dialog, so the save writes
        // it along with the edited one.
        QCOMPARE(databaseKey(QStringLiteral("NewPortUnlock(3)")), QStringLiteral("3210"));
        QCOMPARE(dialog->newBox(0)->text(), QStringLiteral("B1"));
        QTest::mouseClick(button("cmdClose"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    }

    void sendToASimulatedController() {
        // SimulatedLink brings its own home and scripted answers, so the ones from init() are
        // taken down before it is made.
        cleanup();
        SimulatedLink link;
        ClearAllData();
        loadAccessCodes(link.home);
        open();
        type(dialog->newBox(1), QStringLiteral("2468"));
        link.ui.answer(Answer::Yes);
        QTest::mouseClick(button("cmdSend"), Qt::LeftButton);
        QCOMPARE(link.ui.titles(), QStringList{"UPDATE CONTROLLER"});
        // One line goes out, ending in the typed 2468. Port 2 has the only new code, as the 3210
        // from init() does not survive the reload.
        QCOMPARE(link.sim.lines(), QList<QByteArray>{"2*90002468"});
        // After a successful send the code moves from new to current in the model, and the boxes
        // below follow.
        QCOMPARE(M.CurrentPortUnlock[2], QStringLiteral("2468"));
        QCOMPARE(M.NewPortUnlock[2], QString());
        QCOMPARE(databaseKey(QStringLiteral("CurrentPortUnlock(2)")), QStringLiteral("2468"));
        QCOMPARE(dialog->currentBox(1)->text(), QStringLiteral("2468"));
        QCOMPARE(dialog->newBox(1)->text(), QString());
        QVERIFY(!isRed(dialog->newBox(1)));
        QTest::mouseClick(button("cmdClose"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // `link` is a local and ends with this function, while `dialog` is a member that would
        // outlive it until cleanup().
        dialog.reset();
    }
};

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestUnlockWindow)
#include "test_unlock_window.moc"
