// The DTMF window through its real widgets: memories typed, spaced out and checked when left,
// the key list, the tone parameters, Apply and Cancel Changes, and the RTC option's memories.

#include "editors/dtmf/widgets/dtmf_window.h"
#include "model/tables/program_init.h"
#include "tests/editors/window_driver.h"

#include <QDialog>
#include <QListWidget>

using namespace kvx;
using kvx::test::ScriptedUi;
using kvx::test::WindowDriver;

namespace {

// The same text stands for a memory without keys in the model and in its box, so a test can
// compare either one with this constant.
const QString NoneStored = QStringLiteral("NONE STORED");

// Fills the global model with a known state: keys in memories 1, 3 and 25, every other memory
// empty, and a "#" as current terminator. It has to run before the window is built, because the
// window's boxes are expected to show these values as soon as it is up.
void loadDTMFModel(bool hasRTC) {
    // The clearing comes before the assignments, since a clear after them could wipe what they
    // set.
    ClearAllData();
    M.HasRTC = hasRTC;
    // Memory numbers start at 1 and run up to and including DTMFMemoryMax. Every one gets the
    // empty text first, and three are then overwritten.
    for (int i = 1; i <= DTMFMemoryMax; ++i) M.DTMFMemory[i] = NoneStored;
    M.DTMFMemory[1] = QStringLiteral("1 2 3");
    M.DTMFMemory[3] = QStringLiteral("4 5");
    M.DTMFMemory[25] = QStringLiteral("9");
    M.DTMFDur = QStringLiteral("100");
    M.DTMFDelay = QStringLiteral("50");
    M.Terminator = QStringLiteral("#");
    // With no new terminator, a memory is checked against the current one alone. A test that needs
    // a new terminator must set it after this function has run.
    M.NewTerminator.clear();
    M.DatFileLoaded = true;
}

// Boxes as the window system shows them: modal, with events handled while one is up. Each
// is answered and recorded by `record`.
class ModalBoxes final : public UserInteraction {
public:
    // Installs itself as the user interface and the destructor puts `record` back, so `record`
    // must outlive this object. In the test it is a local made after open(), and is therefore gone
    // before cleanup() destroys the driver that owns `record`.
    explicit ModalBoxes(ScriptedUi& record) : record_(record) { setUi(this); }
    ~ModalBoxes() override { setUi(&record_); }
    // A copy's destructor would reinstall `record` while the first object was still meant to be in
    // charge, so copying is ruled out.
    ModalBoxes(const ModalBoxes&) = delete;
    ModalBoxes& operator=(const ModalBoxes&) = delete;

    // Puts up a real dialog for a moment, so that the editor window loses its activation and focus
    // as it would on a desktop, and then takes the answer from the script. Code under test that
    // moves the focus around a box thus meets the real order of events.
    Answer messageBox(const MessageBoxRequest& request) override {
        // Has to be read before the dialog is shown, because the dialog becomes the active window.
        // It is null when no window is active, and the reactivation below is then skipped.
        QWidget* active = QApplication::activeWindow();
        {
            // The inner block destroys the dialog before the window is activated again; while a
            // modal dialog is up, the window behind it takes no input.
            QDialog box;
            box.setModal(true);
            box.show();
            // show() returns at once, unlike exec(), so no one has to close the dialog. The passes
            // through the event loop deliver the show, activation and focus events that it has
            // queued.
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        }
        if (active) { // the window system gives the window back its activation
            active->activateWindow();
            // A timeout gives just a warning here, and the test goes on to its own focus checks.
            if (!QTest::qWaitForWindowActive(active)) qWarning("the window did not come back");
        }
        return record_.messageBox(request);
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override {
        return record_.inputBox(prompt, title, defaultText);
    }
    QString chooseOpenFile(const FileChoice& choice) override {
        return record_.chooseOpenFile(choice);
    }
    QString chooseSaveFile(const FileChoice& choice) override {
        return record_.chooseSaveFile(choice);
    }
    void beep() override { record_.beep(); }
    void yield() override { record_.yield(); }
    bool openInViewer(const QString& path) override { return record_.openInViewer(path); }

private:
    ScriptedUi& record_;
};

} // namespace

// Each test loads the global model, builds a new window through the driver, acts on the real
// widgets and then compares the boxes, the model M and the recorded message boxes. M outlives the
// single test, so a test that did not reload it would start from what the previous one left
// behind.
class TestDTMFEditorWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowDriver> d;
    // The cast is unchecked. It holds because both places that create the driver ask for
    // EditorId::DTMF, and it needs a driver, so open() or its equivalent must have run.
    DTMFWindow* window() const { return static_cast<DTMFWindow*>(d->window.get()); }
    QLineEdit* memory(int i) const { return window()->DTMFSet(i); }
    // Returns the box's text and not a number, so the tests compare it with strings such as "0".
    QString counter() const { return d->child<QLineEdit>(QStringLiteral("DigitCounter"))->text(); }

    // The model comes first, then the window. A test that must change the model between the two
    // steps, such as the one for the digit counter, does both itself.
    void open(bool hasRTC = true) {
        loadDTMFModel(hasRTC);
        d = std::make_unique<WindowDriver>(EditorId::DTMF);
    }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // Runs after each test and each data row, so no window survives into the next row's loading of
    // the model.
    void cleanup() { d.reset(); }

    void loadShowsTheModelAllBlack() {
        open();
        QCOMPARE(window()->windowTitle(), QStringLiteral("DTMF"));
        QCOMPARE(memory(1)->text(), QStringLiteral("1 2 3"));
        QCOMPARE(memory(2)->text(), NoneStored);
        QCOMPARE(memory(25)->text(), QStringLiteral("9"));
        QCOMPARE(d->box(QStringLiteral("DTMFDurSet"))->text(), QStringLiteral("100"));
        QCOMPARE(d->box(QStringLiteral("DTMFDelaySet"))->text(), QStringLiteral("50"));
        QCOMPARE(window()->SSTab1()->currentIndex(), 0);
        QCOMPARE(window()->SSTab1()->tabText(1), QStringLiteral("21 -40"));
        QVERIFY(window()->SSTab1()->isTabEnabled(2));
        auto* keys = d->child<QListWidget>(QStringLiteral("DTMFList"));
        QCOMPARE(keys->count(), 16);
        // Rows count from 0, so row 10 is the eleventh key. Row 0 is "1" and row 4 is "5", which
        // keyListInsertsAtTheCaret relies on.
        QCOMPARE(keys->item(10)->text(), QStringLiteral("*"));
        // -1 means that no edit is waiting for Apply. Typing in a memory, or entering an empty
        // one, makes it 1.
        QCOMPARE(M.DTMFPendingEdit, -1);
        QVERIFY(d->allBlack());
        QVERIFY(d->ui.boxes.isEmpty());
    }

    // The counter counts the memory last changed, and so the last one a load or Cancel Changes
    // shows anew: from the load on it shows a number.
    void digitCounterFollowsTheMemoriesShown_data() {
        QTest::addColumn<bool>("hasRTC");
        QTest::addColumn<QString>("last"); // the last memory's keys as loaded
        QTest::addColumn<QString>("counted");
        // The text for an empty memory counts as 0 keys, although it consists of two words.
        QTest::newRow("last memory empty") << true << NoneStored << "0";
        QTest::newRow("memory 50 with keys") << true << "1 2 3 4 5 6"
                                             << "6";
        // Without the RTC option memory 20 is the last one shown, so its two keys are what the
        // counter is left with.
        QTest::newRow("without RTC: memory 20") << false << "7 8"
                                                << "2";
    }
    void digitCounterFollowsTheMemoriesShown() {
        QFETCH(bool, hasRTC);
        QFETCH(QString, last);
        loadDTMFModel(hasRTC);
        // Set after the model is loaded and before the window is built, so that it is already
        // there when the window shows its memories for the first time.
        M.DTMFMemory[hasRTC ? DTMFMemoryMax : 20] = last;
        d = std::make_unique<WindowDriver>(EditorId::DTMF);
        QTEST(counter(), "counted");

        d->type(memory(3), QStringLiteral("1"));
        QCOMPARE(counter(), QStringLiteral("1"));
        // The answer must be queued before the click, because the box opens and is answered while
        // the click is being handled.
        d->ui.answers({Answer::Yes});
        d->click(d->button(QStringLiteral("Cancel")));
        QCOMPARE(memory(3)->text(), QStringLiteral("4 5"));
        QCOMPARE(counter(), QStringLiteral("2")); // memory 3 was shown anew, last
    }

    // Keys typed in any case and with or without blanks are stored spaced out in capitals.
    void memoryIsSpacedOutWhenLeftAndAppliedAlone() {
        open();
        d->type(memory(3), QStringLiteral("12ab"));
        QCOMPARE(counter(), QStringLiteral("0")); // no blank-separated key yet
        QCOMPARE(M.DTMFPendingEdit, 1);
        // Moving to another box is what triggers the spacing: "12ab" becomes "1 2 A B", and the
        // counter goes from 0 to 4 because the text has changed again.
        d->click(d->box(QStringLiteral("DTMFDurSet")));
        QCOMPARE(memory(3)->text(), QStringLiteral("1 2 A B"));
        QCOMPARE(counter(), QStringLiteral("4"));
        d->click(memory(4));
        QCOMPARE(counter(), QStringLiteral("0")); // memory 4 is being edited now
        QVERIFY(d->isRed(memory(3)));
        QVERIFY(d->ui.boxes.isEmpty());

        // Set to true so that the check after Apply shows a real change: applying a changed memory
        // marks the data as unsaved.
        M.DataSaved = true;
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.DTMFMemory[3], QStringLiteral("1 2 A B"));
        QVERIFY(M.DTMFChanged[3]);
        // These stand for the different kinds of unchanged memory: 1 holds keys, 2 is empty, 4 was
        // entered without typing and 25 is on another page.
        for (int i : {1, 2, 4, 25}) QVERIFY(!M.DTMFChanged[i]);
        QVERIFY(!M.DTMFDurChanged && !M.DTMFDelayChanged);
        QCOMPARE(M.DTMFMemory[4], NoneStored); // entered and left untouched
        QVERIFY(!M.DataSaved);
        QCOMPARE(M.DTMFPendingEdit, -1);
        QVERIFY(d->allBlack());
    }

    void memoryChecks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("newTerminator");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        const QString invalid =
            QStringLiteral("Invalid DTMF String or DTMF String contains more characters than 10");
        // The limit counts keys and not characters: ten keys take 19 characters with their blanks
        // and are still accepted.
        QTest::newRow("ten keys") << "1234567890"
                                  << ""
                                  << "1 2 3 4 5 6 7 8 9 0"
                                  << ""
                                  << "" << true;
        // One key over the limit. The text is spaced out even though it is refused, so the user
        // sees the refused keys in the usual form.
        QTest::newRow("eleven keys") << "12345678901"
                                     << ""
                                     << "1 2 3 4 5 6 7 8 9 0 1"
                                     << "DTMF Memory 3" << invalid << false;
        // The letter is made a capital before the refusal, but E is no key; A, B and D are
        // accepted in other rows.
        QTest::newRow("not a key") << "12e"
                                   << ""
                                   << "1 2 E"
                                   << "DTMF Memory 3" << invalid << false;
        // Leaving the box with no text puts the empty text back and counts as valid, so no box
        // appears.
        QTest::newRow("emptied") << ""
                                 << "" << NoneStored << ""
                                 << "" << true;
        QTest::newRow("current terminator warns") << "1#2"
                                                  << ""
                                                  << "1 # 2"
                                                  << "DTMF Strings"
                                                  << "*** WARNING  WARNING  WARNING ***\r\n"
                                                     "The DTMF string contains the character "
                                                     "that is presently defined as your DTMF "
                                                     "Terminator ('#')\r\n\r\nChange the "
                                                     "Terminator before trying to upload the new "
                                                     "DTMF strings or else change the DTMF strings"
                                                  << true;
        // The new terminator is given as "d" and the message shows 'D', so case makes no
        // difference. Unlike the current terminator, which only warns, this one refuses the
        // memory.
        QTest::newRow("new terminator refused")
            << "1d"
            << "d"
            << "1 D"
            << "DTMF Memory 3"
            << "The DTMF string may not contain the character that is going to be uploaded to "
               "the controller as your new Terminator Digit ('D')"
            << false;
        // The same keys pass when the new terminator is another character, so D itself is not what
        // the row above refuses.
        QTest::newRow("other new terminator") << "1d"
                                              << "*"
                                              << "1 D"
                                              << ""
                                              << "" << true;
    }
    // Types into memory 3, leaves it for memory 5 and compares the text, the box and the focus. It
    // then presses Apply to see whether the memory gets into the model. A row with an empty title
    // expects no box.
    void memoryChecks() {
        QFETCH(QString, typed);
        QFETCH(QString, newTerminator);
        QFETCH(bool, accepted);
        open();
        // Must follow open(), which clears the new terminator. The window is already up by then,
        // so the check has to read the model when the memory is left.
        M.NewTerminator = newTerminator;
        d->enter(memory(3), typed, memory(5));
        QTEST(memory(3)->text(), "shown");
        QFETCH(QString, title);
        if (title.isEmpty()) {
            QVERIFY(d->ui.boxes.isEmpty());
        } else {
            QCOMPARE(d->ui.titles(), QStringList{title}); // once, though the box is left by a click
            QTEST(d->ui.texts().first(), "text");
            QCOMPARE(d->ui.boxes.first().request.icon, Icon::Exclamation);
        }
        // After any box, refusal or warning, the memory has the focus again.
        QCOMPARE(d->focus(), title.isEmpty() ? memory(5) : memory(3));

        // Apply cannot pass a refused memory.
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.DTMFPendingEdit, accepted ? -1 : 1);
        // A refused memory leaves the loaded "4 5" in the model while the box shows, for example,
        // "1 2 E", so the two differ. After an accepted one they are equal, also for an emptied
        // memory, where both hold the empty text.
        QCOMPARE(M.DTMFMemory[3] == memory(3)->text(), accepted);
    }

    // The current terminator only warns; however the memory was left, the focus is back in it
    // after the box, and leaving it again tells nothing more.
    void theCurrentTerminatorWarningGivesTheMemoryTheFocus_data() {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Tab") << "Tab";
        QTest::newRow("click on another memory") << "memory";
        QTest::newRow("click on the duration") << "DTMFDurSet";
        QTest::newRow("click on another page") << "page";
        QTest::newRow("click on Apply") << "Apply";
    }
    void theCurrentTerminatorWarningGivesTheMemoryTheFocus() {
        QFETCH(QString, leave);
        open();
        // The scripted answers alone would never take the focus away from the window, and the
        // handling of the focus is what this test is about. It needs the driver's `ui`, so it
        // comes after open().
        const ModalBoxes modal(d->ui);
        d->type(memory(3), QStringLiteral("1#2"));
        // The row's string selects the way out of the memory. A string that matches none of the
        // cases is taken as the name of a box, as with "DTMFDurSet".
        if (leave == QLatin1String("Tab")) {
            QTest::keyClick(memory(3), Qt::Key_Tab);
            d->settle();
        } else if (leave == QLatin1String("memory")) {
            d->click(memory(5));
        } else if (leave == QLatin1String("page")) {
            d->clickTab(window()->SSTab1(), 1);
        } else if (leave == QLatin1String("Apply")) {
            d->click(d->button(leave));
        } else {
            d->click(d->box(leave));
        }
        d->settle();
        QCOMPARE(d->ui.titles(), QStringList{"DTMF Strings"});
        // A click on the second page must not leave that page in front, since memory 3 is on the
        // first one and could not show its focus.
        QCOMPARE(window()->SSTab1()->currentIndex(), 0);
        QCOMPARE(d->focus(), memory(3));
        QCOMPARE(memory(3)->text(), QStringLiteral("1 # 2"));
        // Entering an empty memory clears its text, so finding the empty text here shows that the
        // focus did not stop in one of these on its way.
        for (int i : {4, 5}) QCOMPARE(memory(i)->text(), NoneStored); // not entered for typing

        d->click(memory(5));
        QCOMPARE(d->focus(), memory(5));
        d->click(d->button(QStringLiteral("Apply")));
        // Still the one box from before: neither the second leaving nor Apply warns again about
        // the same unchanged text, and Apply stores it.
        QCOMPARE(d->ui.boxes.size(), 1);
        QCOMPARE(M.DTMFMemory[3], QStringLiteral("1 # 2"));
        QCOMPARE(M.DTMFPendingEdit, -1);
    }

    // Entering a memory that holds nothing empties it for typing and counts as an edit.
    void enteringAnEmptyMemory() {
        open();
        d->click(memory(2));
        QCOMPARE(memory(2)->text(), QString());
        QVERIFY(d->isRed(memory(2)));
        QCOMPARE(M.DTMFPendingEdit, 1);
        // Leaving without typing puts the empty text and the black colour back, yet the edit stays
        // pending, because the pending mark is not taken back when the text is.
        d->click(memory(1));
        QCOMPARE(memory(2)->text(), NoneStored);
        QVERIFY(!d->isRed(memory(2)));
        QCOMPARE(M.DTMFPendingEdit, 1);
        // Apply finds nothing that differs from the model, so the data stays saved and no flag is
        // set. It still ends the pending edit.
        M.DataSaved = true;
        d->click(d->button(QStringLiteral("Apply")));
        QVERIFY(M.DataSaved);
        QVERIFY(!M.DTMFChanged[2]);
        QCOMPARE(M.DTMFPendingEdit, -1);
    }

    // Keys picked from the list go into the memory last entered, at its caret; the list does
    // not check the memory, so several keys go in first.
    void keyListInsertsAtTheCaret() {
        open();
        auto* keys = d->child<QListWidget>(QStringLiteral("DTMFList"));
        d->click(memory(1));
        // "1 2 3" has five characters, so the caret is at the end and the new keys follow the old
        // ones.
        memory(1)->setCursorPosition(5);
        for (int row : {4, 10}) { // "5", "*"
            // The rectangle is in the coordinates of the viewport, so the double click has to go
            // to the viewport and not to the list.
            const QRect r = keys->visualItemRect(keys->item(row));
            d->doubleClick(keys->viewport(), r.center());
        }
        QCOMPARE(memory(1)->text(), QStringLiteral("1 2 3 5 *"));
        QCOMPARE(counter(), QStringLiteral("5"));
        QVERIFY(d->ui.boxes.isEmpty());
        QVERIFY(d->isRed(memory(1)));

        d->click(memory(2)); // emptied on entry; the list now fills it
        d->doubleClick(keys->viewport(), keys->visualItemRect(keys->item(0)).center());
        // A key put into an empty memory is followed by a blank. The blank is gone from the stored
        // "1" once Apply has run.
        QCOMPARE(memory(2)->text(), QStringLiteral("1 "));
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.DTMFMemory[1], QStringLiteral("1 2 3 5 *"));
        QCOMPARE(M.DTMFMemory[2], QStringLiteral("1"));
        QVERIFY(M.DTMFChanged[1] && M.DTMFChanged[2]);
    }

    void parameters_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // An empty box is filled with 1, the lowest valid value, without a message.
        QTest::newRow("empty duration") << "DTMFDurSet"
                                        << ""
                                        << "1"
                                        << ""
                                        << "";
        // The upper limit itself is valid; the delay row with 256 is the first value beyond it.
        QTest::newRow("duration 255") << "DTMFDurSet"
                                      << "255"
                                      << "255"
                                      << ""
                                      << "";
        QTest::newRow("duration 0") << "DTMFDurSet"
                                    << "0"
                                    << "0"
                                    << "DTMF Paramters: Duration"
                                    << "DTMF Paramaters: Duration is invalid.  Must be integer "
                                       "number between 1 and 255";
        QTest::newRow("delay 256") << "DTMFDelaySet"
                                   << "256"
                                   << "256"
                                   << "DTMF Paramters: Delay"
                                   << "DTMF Paramaters: Delay is invalid.  Must be integer number "
                                      "between 1 and 255";
        // The "x" never gets into the box, so what is left is "7", which is in range and brings up
        // no message.
        QTest::newRow("letters refused by the box") << "DTMFDelaySet"
                                                    << "7x"
                                                    << "7"
                                                    << ""
                                                    << "";
    }
    // Enters the value and leaves for memory 1. A valid value lets the focus go there, while a
    // refused one stays as typed and gets the focus back for correction.
    void parameters() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        open();
        QLineEdit* b = d->box(field);
        d->enter(b, typed, memory(1));
        QTEST(b->text(), "shown");
        if (title.isEmpty()) {
            QVERIFY(d->ui.boxes.isEmpty());
            QCOMPARE(d->focus(), memory(1));
        } else {
            QCOMPARE(d->ui.titles(), QStringList{title});
            QTEST(d->ui.texts().first(), "text");
            QCOMPARE(d->focus(), b);
        }
    }

    void applyCopiesTheParametersWithTheirFlags() {
        open();
        // Memory 1 is a harmless place to leave for: it holds keys, so entering it does not empty
        // it, and the loop below can expect no changed memory.
        d->enter(d->box(QStringLiteral("DTMFDelaySet")), QStringLiteral("60"), memory(1));
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.DTMFDelay, QStringLiteral("60"));
        QVERIFY(M.DTMFDelayChanged);
        QVERIFY(!M.DTMFDurChanged);
        for (int i = 1; i <= DTMFMemoryMax; ++i) QVERIFY(!M.DTMFChanged[i]);
    }

    // DoApply checks the memory edited last even when the focus never left it.
    void doApplyFailsOnAnInvalidMemory() {
        open();
        d->type(memory(3), QStringLiteral("1x"));
        // Called directly and not through the button, since a click would move the focus and so
        // check the memory on leaving.
        window()->DoApply();
        // The order matters: the memory's own message comes first, then the one saying that
        // nothing was applied. The model keeps "4 5" and the edit stays pending.
        QCOMPARE(d->ui.titles(), (QStringList{"DTMF Memory 3", "APPLY FAIL"}));
        QCOMPARE(d->ui.texts().last(), QStringLiteral("Changes were NOT applied due to errors"));
        QCOMPARE(M.DTMFMemory[3], QStringLiteral("4 5"));
        QVERIFY(!M.DTMFChanged[3]);
        QCOMPARE(M.DTMFPendingEdit, 1);
    }

    // Cancel Changes does not check the memory: No keeps the invalid text, Yes restores.
    void cancelChanges() {
        open();
        d->type(memory(3), QStringLiteral("1x"));
        // One answer for each of the two clicks below, used in this order.
        d->ui.answers({Answer::No, Answer::Yes});
        d->click(d->button(QStringLiteral("Cancel")));
        QCOMPARE(d->ui.titles(), QStringList{"DTMF CANCEL CHANGES"});
        QCOMPARE(d->ui.texts().first(),
                 QStringLiteral("This will cancel all DTMF changes made since your last DTMF "
                                "'Apply' or DTMF 'Cancel Changes'\r\n\r\nYes to proceed, No to "
                                "return to editing without cancelling"));
        // The text is not even spaced out to "1 X", so the click on Cancel did not go through the
        // usual handling on leaving.
        QCOMPARE(memory(3)->text(), QStringLiteral("1x"));
        QVERIFY(d->isRed(memory(3)));
        d->click(d->button(QStringLiteral("Cancel")));
        QCOMPARE(d->ui.boxes.size(), 2);
        QCOMPARE(memory(3)->text(), QStringLiteral("4 5"));
        QVERIFY(d->allBlack());
        QCOMPARE(M.DTMFPendingEdit, -1);
        QVERIFY(!M.DTMFChanged[3]);
    }

    // Without the RTC option memories 21 to 50 can be neither reached nor written.
    void withoutTheRTCOption() {
        open(false);
        QVERIFY(!window()->SSTab1()->isTabEnabled(1));
        QVERIFY(!window()->SSTab1()->isTabEnabled(2));
        d->clickTab(window()->SSTab1(), 1);
        QCOMPARE(window()->SSTab1()->currentIndex(), 0);

        // Changed behind the window's back. If Apply also copied the pages that cannot be reached,
        // the "7" would be overwritten with what their boxes hold.
        M.DTMFMemory[25] = QStringLiteral("7"); // stands for any value the window never shows
        // Memory 20 is the last one that can be reached without the option, and it must still be
        // stored.
        d->enter(memory(20), QStringLiteral("5"), memory(1));
        d->click(d->button(QStringLiteral("Apply")));
        QCOMPARE(M.DTMFMemory[20], QStringLiteral("5"));
        QCOMPARE(M.DTMFMemory[25], QStringLiteral("7"));
        QVERIFY(!M.DTMFChanged[25]);
    }
};

// Builds a main() with a full QApplication, which real widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestDTMFEditorWindow)
#include "test_dtmf_editor_window.moc"
