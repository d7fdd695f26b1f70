// The Special Codes window driven through its real widgets: its key and number boxes and their
// warnings, the macro subset rule, autodial memories, the toll-restriction list, Apply's flags
// and unsaved state, Cancel Changes, and the access-code dialog it opens.

#include "editors/specialcodes/widgets/specialcodes_window.h"
#include "model/tables/program_init.h"
#include "shell/widgets/editor_factory.h"
#include "tests/editors/test_specialcodes_input.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kvx;
using kvx::test::isRed;
using kvx::test::ScriptedUi;

namespace {

// The starting point of every test. Many expectations below are literal copies of these values, so
// changing one here means following it through the tests.
void loadSpecialCodesModel() {
    ClearAllData();
    // Starts false, so a test that finds it true knows that its own Apply set it.
    M.AutopatchEdited = false;
    M.DTMFRegenPrefix = QStringLiteral("12");
    // "99" is shown as "None" in the port list, and the speech value "00" below as "NONE". The
    // stored text and the text on show differ for several of these fields.
    M.DTMFPort = QStringLiteral("99");
    M.DTMFSpeech = QStringLiteral("00");
    M.APPrefix = QStringLiteral("*8");
    M.AnswerCode = QStringLiteral("123");
    M.RingNumber = QStringLiteral("4");
    M.APTimeOut = QStringLiteral("180");
    M.EnablePatch = QStringLiteral("123");
    M.PatchMute = QStringLiteral("1");
    // Slots 1 and 2 hold the same number and slot 3 another. The browsing test needs both kinds of
    // neighbour.
    M.AutoDial[1] = QStringLiteral("5551234");
    M.AutoDial[2] = QStringLiteral("5551234");
    M.AutoDial[3] = QStringLiteral("911");
    // Slots 2 and 7 are filled, out of order and with gaps. The list must sort them, and slot 1
    // stays the lowest free one that Add takes.
    M.TollRestrict[7] = QStringLiteral("1900");
    M.TollRestrict[2] = QStringLiteral("976");
    M.DTMFTestPrefix = QStringLiteral("A1");
    M.PreAccessPrefix = QStringLiteral("0");
    M.PreProgramPrefix = QStringLiteral("99");
    // Two halves of two digits each: "05" is the start and "10" the end, shown as 5 and 10.
    M.MacroSubset = QStringLiteral("0510");
    M.MacroSubsetEnable = QStringLiteral("1");
    M.DTMFMuteDigitSelect = QStringLiteral("1");
    M.WindDirectionSelect = QStringLiteral("0");
    M.DR1Select = QStringLiteral("0");
    M.DatFileLoaded = true;
}

// Gives the entries in the order on show, which is not slot order while an addition waits for
// Apply.
QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out.append(list->item(i)->text());
    return out;
}

} // namespace

// Each test gets a fresh model, scripted UI and window from init(). Input goes in by two routes:
// press, choose and the shared type() send events straight to a widget, while clickOn, key and
// keys send them to the window, which finds the receiver by position or focus as for a real user.
class TestSpecialCodesWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorWindow> window;
    // Records the message boxes and beeps and gives the scripted answers. The lists of titles and
    // texts grow through a test, so later checks count the earlier boxes too.
    std::unique_ptr<ScriptedUi> ui;

    // The cast is unchecked. It holds because reopen() is the one place that fills `window`, and
    // it asks for the Special Codes editor.
    SpecialCodesLogic& logic() const {
        return static_cast<SpecialCodesWindow*>(window.get())->codes();
    }
    // Stops the run when the name is unknown, so callers use the result without a null check.
    template <class W = QWidget> W* w(const QString& name) const {
        return kvx::test::control<W>(window.get(), name);
    }
    QLineEdit* box(const QString& name) const { return w<QLineEdit>(name); }
    QComboBox* combo(const QString& name) const { return w<QComboBox>(name); }
    QListWidget* tollList() const { return w<QListWidget>(QStringLiteral("TollRestrictList")); }
    void press(const char* name) const {
        QTest::mouseClick(w<QPushButton>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // A failing QVERIFY in here records the failure but returns from this helper alone; the
    // calling test carries on with its next line.
    void choose(const QString& name, const QString& entry) const {
        QVERIFY(kvx::test::choose(combo(name), entry));
    }
    // Needed after a test changes M by hand, because the window on show was filled from the
    // earlier values. The new window is built and shown before the assignment destroys the old
    // one.
    void reopen() { window = kvx::test::openEditor(EditorId::SpecialCodes); }
    // Input as the window system delivers it: to the window, at the size it opens.
    void clickOn(QWidget* c) const {
        // The centre is translated into window coordinates, and whatever widget lies there gets
        // the click. The control therefore has to be visible and uncovered.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          c->mapTo(window.get(), c->rect().center()));
        settle();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(window->windowHandle(), k, modifiers);
        settle();
    }
    // Sends one key at a time to whichever widget has the focus, so the box must have been clicked
    // first. Characters outside Latin-1 cannot be sent this way.
    void keys(const QString& text) const {
        for (QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
        settle();
    }
    // Handling one event may post another, such as a focus change that leads to a warning. Several
    // passes let such follow-ups run before the test looks at the result.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void initTestCase() { InitProgram(); }
    // Runs before every test and every data row. The model comes first because the window reads it
    // on opening, and the scripted UI second so that a box raised during loading would be
    // recorded.
    void init() {
        loadSpecialCodesModel();
        ui = std::make_unique<ScriptedUi>();
        reopen();
    }
    // Takes things down in the reverse order of init(), so the scripted UI outlives the window
    // that may still call on it.
    void cleanup() {
        window.reset();
        ui.reset();
    }

    void loadShowsEverythingAllBlack() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Special Codes"));
        // -1 stands for no pending edit. A choice or a list change makes it 0, and typing into the
        // boxes of boxesCheckTheirText makes it greater than 0.
        QCOMPARE(M.SpecialCodesPendingEdit, -1);
        QCOMPARE(box(QStringLiteral("DTMFRegenPrefixSet"))->text(), QStringLiteral("12"));
        QCOMPARE(combo(QStringLiteral("DTMFPortSet"))->currentText(), QStringLiteral("None"));
        QCOMPARE(combo(QStringLiteral("DTMFSpeechSet"))->currentText(), QStringLiteral("NONE"));
        QCOMPARE(combo(QStringLiteral("EnablePatchSet"))->currentText(),
                 QStringLiteral("All Ports"));
        QCOMPARE(box(QStringLiteral("PreAccessSet"))->text(), QStringLiteral("NONE"));
        QCOMPARE(box(QStringLiteral("PreProgramSet"))->text(), QStringLiteral("99"));
        QCOMPARE(combo(QStringLiteral("AutoDialSlotSet"))->currentText(), QStringLiteral("1"));
        QCOMPARE(combo(QStringLiteral("AutoDialSlotSet"))->count(), 200);
        QCOMPARE(box(QStringLiteral("AutoDialNumberSet"))->text(), QStringLiteral("5551234"));
        // Entries are in slot order with the slot padded to three digits, although the model was
        // filled with slot 7 before slot 2.
        QCOMPARE(entries(tollList()), (QStringList{"002 | 976", "007 | 1900"}));
        QCOMPARE(combo(QStringLiteral("cboMacroSubsetStart"))->currentText(), QStringLiteral("5"));
        QCOMPARE(combo(QStringLiteral("cboMacroSubsetEnd"))->currentText(), QStringLiteral("10"));
        QVERIFY(w<QRadioButton>(QStringLiteral("FirstDigitSet"))->isChecked());
        QVERIFY(w<QRadioButton>(QStringLiteral("DegreesSet"))->isChecked());
        QVERIFY(w<QCheckBox>(QStringLiteral("PatchMuteSet"))->isChecked());
        // Filling the controls changes them just as a user would. No control may take that for an
        // edit and turn red.
        for (QWidget* c : window->findChildren<QWidget*>()) QVERIFY(!isRed(c));
        QVERIFY(ui->boxes.isEmpty());
    }

    // Toll numbers are taken trimmed into the working copy: Apply copies the trimmed number.
    void tollNumbersAreTrimmed() {
        M.TollRestrict[2] = QStringLiteral(" 976 ");
        reopen();
        QCOMPARE(entries(tollList()).first(), QStringLiteral("002 | 976"));
        press("Apply");
        QCOMPARE(M.TollRestrict[2], QStringLiteral("976"));
        // The model held " 976 " and the working copy "976". Apply sees a difference and flags the
        // slot, although the user edited nothing.
        QVERIFY(M.TollRestrictChanged[2]);
        QVERIFY(M.AutopatchEdited);
    }

    // Each box stores its text trimmed (capitals for keys) and is checked when left; an
    // empty box is refused like any other invalid text.
    void boxesCheckTheirText_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        // An empty title marks a row that is accepted. "stored" is compared in those rows alone;
        // refused rows compare the model with its earlier value.
        QTest::addColumn<QString>("stored"); // model after Apply; "" when refused
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("prefix in lower case") << "APPrefixSet"
                                              << "*8a"
                                              << "*8A"
                                              << ""
                                              << "";
        // Three characters are within the limit of eight, so it is the E, which is no DTMF key,
        // that gets this text refused.
        QTest::newRow("prefix with E")
            << "APPrefixSet"
            << "12E"
            << ""
            << "Autopatch Prefix"
            << "Autopatch: Prefix invalid.  Must be between 1 and 8 DTMF characters";
        QTest::newRow("regenerate prefix of seven")
            << "DTMFRegenPrefixSet"
            << "1234567"
            << ""
            << "User DTMF Prefix"
            << "User DTMF Regenerate: User DTMF Prefix invalid.  Must be between 1 and 6 DTMF "
               "characters";
        // Ten digits, four letters, a star and a hash make 16 valid keys, one more than allowed.
        // Here the length alone is at fault.
        QTest::newRow("answer code of sixteen")
            << "AnswerCodeSet"
            << "1234567890ABCD*#"
            << ""
            << "Answer Code"
            << "Autopatch: Answer Code invalid.  Must be between 1 and 15 DTMF characters";
        // The box holds 17 characters, but without the outer blanks 15 remain, which is just the
        // limit. This row fails if the length is taken before trimming.
        QTest::newRow("answer code of fifteen") << "AnswerCodeSet"
                                                << " 1234567890abcd* "
                                                << "1234567890ABCD*"
                                                << ""
                                                << "";
        QTest::newRow("pad test prefix emptied")
            << "DTMFTestPrefixSet"
            << ""
            << ""
            << "DTMF Pad Test"
            << "DTMF Pad Test: Prefix invalid.  Must be between 1 and 5 DTMF characters";
        QTest::newRow("rings emptied, not refilled")
            << "RingNumberSet"
            << ""
            << ""
            << "Ring Numbers"
            << "Autopatch: Number Of Rings To Answer invalid.  Must be between 1 and 8";
        QTest::newRow("nine rings")
            << "RingNumberSet"
            << "9"
            << ""
            << "Ring Numbers"
            << "Autopatch: Number Of Rings To Answer invalid.  Must be between 1 and 8";
        // One below the lower limit, paired with the next row, which is exactly the upper limit
        // and must pass.
        QTest::newRow("time-out 0") << "APTimeOutSet"
                                    << "0"
                                    << ""
                                    << "AP Timeout"
                                    << "Autopatch: Timeout invalid.  Must be between 1 and 32767";
        QTest::newRow("time-out 32767") << "APTimeOutSet"
                                        << "32767"
                                        << "32767"
                                        << ""
                                        << "";
        // The word counts as "no code" in capitals only. In lower case it is taken as an ordinary
        // code and fails, so the comparison must come before any change to capitals.
        QTest::newRow("pre access 'none'")
            << "PreAccessSet"
            << "none"
            << ""
            << "Pre Access Code"
            << "Pre Access Code invalid.  Must be between 1 and 3 DTMF characters";
        QTest::newRow("pre access 'NONE'") << "PreAccessSet"
                                           << "NONE"
                                           << "0"
                                           << ""
                                           << "";
        // Unlike the prefix boxes above, this one accepts being emptied and stores "0", the same
        // as for "NONE".
        QTest::newRow("pre access emptied") << "PreAccessSet"
                                            << ""
                                            << "0"
                                            << ""
                                            << "";
        QTest::newRow("pre program 'NONE'") << "PreProgramSet"
                                            << "NONE"
                                            << "0"
                                            << ""
                                            << "";
        QTest::newRow("pre program of five")
            << "PreProgramSet"
            << "12345"
            << ""
            << "Pre Program Prefix"
            << "Pre Program Prefix invalid.  Must be between 1 and 4 DTMF characters";
        // A typed "0" is accepted as the stored form of no prefix, and the box shows "NONE" for it
        // after Apply.
        QTest::newRow("pre program 0") << "PreProgramSet"
                                       << "0"
                                       << "0"
                                       << ""
                                       << "";
    }
    void boxesCheckTheirText() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QLineEdit* b = box(name);
        const int f = logic().findField(name);
        // Read before typing. It is the value a refused row must still find, and it decides how
        // many flags an accepted row expects.
        const QString before = logic().modelValue(f, 1);
        kvx::test::type(b, typed);
        // The text stays exactly as typed, outer blanks and lower case included, until it is taken
        // over. A validator that dropped characters would hide the warnings tested here.
        QCOMPARE(b->text(), typed); // nothing is digits-only
        QVERIFY(M.SpecialCodesPendingEdit > 0);
        // The click moves the focus and so runs the box's check before Apply. For a refused text
        // that gives one box and no "APPLY FAIL", because Apply is not reached.
        press("Apply");
        if (!title.isEmpty()) {
            QCOMPARE(ui->titles(), QStringList{title});
            QCOMPARE(ui->texts(), QStringList{message});
            QCOMPARE(QApplication::focusWidget(), b);
            QCOMPARE(b->text(), typed);
            QCOMPARE(logic().modelValue(f, 1), before);
            QVERIFY(M.SpecialCodesPendingEdit > 0);
            return;
        }
        QVERIFY(ui->boxes.isEmpty());
        QCOMPARE(logic().modelValue(f, 1), stored);
        // After Apply the box shows the stored form and no longer what was typed: "*8a" becomes
        // "*8A", and "0" appears as "NONE".
        QCOMPARE(b->text(), stored == QLatin1String("0") ? QStringLiteral("NONE") : stored);
        QCOMPARE(M.SpecialCodesPendingEdit, -1);
        // Storing an equal value sets no flag. "NONE" as pre access code stores "0" over "0" and
        // gives 0 flags, while as pre program prefix it replaces "99" and gives 1.
        QCOMPARE(kvx::test::changeFlagsSet(), stored == before ? 0 : 1);
    }

    void macroSubsetMustBeARisingRangeOfMacros() {
        M.DataSaved = true;
        // With the end still at 10 the range is already falling, yet choosing raises no warning.
        // The rule is checked at Apply, since the halves can be changed just one at a time.
        choose(QStringLiteral("cboMacroSubsetStart"), QStringLiteral("40"));
        QVERIFY(isRed(combo(QStringLiteral("cboMacroSubsetStart"))));
        choose(QStringLiteral("cboMacroSubsetEnd"), QStringLiteral("12"));
        press("Apply");
        QCOMPARE(ui->titles(), QStringList{"Macro Subset"}); // and no APPLY FAIL box
        QCOMPARE(ui->texts(), QStringList{"Start and End must be valid macro numbers and Start "
                                          "must be less than or equal to End"});
        QCOMPARE(QApplication::focusWidget(), combo(QStringLiteral("cboMacroSubsetStart")));
        QCOMPARE(M.MacroSubset, QStringLiteral("0510"));
        // After the refusal the edit is still pending and the database still counts as saved,
        // because nothing was copied to the model.
        QCOMPARE(M.SpecialCodesPendingEdit, 0);
        QVERIFY(M.DataSaved);

        // Start and end may be equal: 40 to 40 is a subset of one macro and is stored as "4040".
        choose(QStringLiteral("cboMacroSubsetEnd"), QStringLiteral("40"));
        press("Apply");
        // Still the one box from the refused attempt, so this Apply raised none.
        QCOMPARE(ui->boxes.size(), 1);
        QCOMPARE(M.MacroSubset, QStringLiteral("4040"));
        QVERIFY(M.MacroSubsetChanged);
        // Both halves live in one value, so changing the two of them sets a single flag.
        QCOMPARE(kvx::test::changeFlagsSet(), 1);
        QVERIFY(!M.DataSaved);
    }

    void macroSubsetHalvesAreColouredAgainstTheirOwnHalf() {
        QComboBox* start = combo(QStringLiteral("cboMacroSubsetStart"));
        // The stored "0510" is split for the comparison: 6 differs from the start half 05, while
        // the end still equals 10 and stays black.
        choose(QStringLiteral("cboMacroSubsetStart"), QStringLiteral("6"));
        QVERIFY(isRed(start));
        QVERIFY(!isRed(combo(QStringLiteral("cboMacroSubsetEnd"))));
        choose(QStringLiteral("cboMacroSubsetStart"), QStringLiteral("5"));
        QVERIFY(!isRed(start));
        // Choosing the old value again takes the colour away but does not withdraw the pending
        // edit; that lasts until Apply or Cancel Changes.
        QCOMPARE(M.SpecialCodesPendingEdit, 0);
    }

    void anEmptyMacroSubsetFailsEveryApplyUntilBothAreChosen() {
        M.MacroSubset.clear();
        reopen();
        // With no stored subset neither list has a choice, which is index -1 and not the first
        // macro.
        QCOMPARE(combo(QStringLiteral("cboMacroSubsetStart"))->currentIndex(), -1);
        QCOMPARE(combo(QStringLiteral("cboMacroSubsetEnd"))->currentIndex(), -1);
        // Nothing was edited here, yet Apply fails. The subset is checked on every Apply, not just
        // after a change.
        press("Apply");
        QCOMPARE(ui->titles(), QStringList{"Macro Subset"});
        choose(QStringLiteral("cboMacroSubsetStart"), QStringLiteral("1"));
        press("Apply");
        QCOMPARE(ui->titles(), (QStringList{"Macro Subset", "Macro Subset"}));
        choose(QStringLiteral("cboMacroSubsetEnd"), QStringLiteral("90"));
        press("Apply");
        QCOMPARE(ui->boxes.size(), 2);
        // Each half is padded to two digits, so 1 and 90 become "01" and "90".
        QCOMPARE(M.MacroSubset, QStringLiteral("0190"));
    }

    void aFullBlacklistRefusesAddUntilASlotIsFreed() {
        // Fills slots 1 to 100 with 9001 to 9100. All are different, so each entry can be told
        // from the others.
        for (int slot = 1; slot <= 100; ++slot) M.TollRestrict[slot] = QString::number(9000 + slot);
        reopen();
        QCOMPARE(tollList()->count(), 100);
        QLineEdit* number = box(QStringLiteral("TollRestrictSet"));
        kvx::test::type(number, QStringLiteral("8005"));
        press("TollAdd");
        QCOMPARE(ui->titles(), QStringList{"Toll Restrict"});
        QCOMPARE(ui->texts(),
                 QStringList{"You have used all 100 of your Toll Restrictions (Blacklist).  You "
                             "cannot enter additional restrictions until you delete one or more "
                             "existing restrictions\r\n\r\nToll restriction was NOT added"});
        // The refused number stays in its box, and the second Add below relies on that: it is not
        // typed again.
        QCOMPARE(number->text(), QStringLiteral("8005"));
        QCOMPARE(QApplication::focusWidget(), number);
        QCOMPARE(M.SpecialCodesPendingEdit, -1);

        // Rows count from 0 and the full list is in slot order, so row 36 is slot 37.
        tollList()->item(36)->setSelected(true); // slot 37
        press("TollDelete");
        QCOMPARE(tollList()->count(), 99);
        QVERIFY(isRed(w(QStringLiteral("Frame2"))));
        QCOMPARE(M.SpecialCodesPendingEdit, 0);

        press("TollAdd");
        QCOMPARE(ui->boxes.size(), 1);
        // The number takes the slot just freed but is added at the end of the list. Slot order
        // returns with the next Apply.
        QCOMPARE(entries(tollList()).last(), QStringLiteral("037 | 8005"));
        QCOMPARE(number->text(), QString());
        QCOMPARE(QApplication::focusWidget(), number);
        QVERIFY(isRed(w(QStringLiteral("Frame2"))));

        M.DataSaved = true;
        press("Apply");
        QCOMPARE(M.TollRestrict[37], QStringLiteral("8005"));
        QVERIFY(M.TollRestrictChanged[37]);
        // Deleting 9037 and then adding 8005 in the same slot is one change for Apply, which
        // compares the slot's final number with the model.
        QCOMPARE(kvx::test::changeFlagsSet(), 1);
        QVERIFY(M.AutopatchEdited);
        QVERIFY(!M.DataSaved);
        QCOMPARE(entries(tollList())[36], QStringLiteral("037 | 8005")); // slot order again
        QVERIFY(!isRed(w(QStringLiteral("Frame2"))));
    }

    void addingTheSameNumberAgainIsAllowedButBlanksAreNot() {
        QLineEdit* number = box(QStringLiteral("TollRestrictSet"));
        kvx::test::type(number, QStringLiteral("   "));
        // A number of blanks is dropped without a warning or a pending edit.
        press("TollAdd");
        QCOMPARE(tollList()->count(), 2);
        QCOMPARE(M.SpecialCodesPendingEdit, -1);
        kvx::test::type(number, QStringLiteral("976"));
        press("TollAdd");
        // The second 976 goes into slot 1, the lowest free one, and stands last because the list
        // is not sorted until Apply.
        QCOMPARE(entries(tollList()), (QStringList{"002 | 976", "007 | 1900", "001 | 976"}));
        QVERIFY(ui->boxes.isEmpty());
    }

    // The entry the user chose stays chosen while its slot is listed, also when Apply or
    // Cancel Changes shows the list anew in slot order.
    void aChosenTollEntryOutlivesApplyAndCancel_data() {
        // Columns for one course of events: add a number, choose an entry, press the button named
        // in "then", press Delete. What is left in the list tells which entry was still chosen.
        QTest::addColumn<QString>("added"); // before choosing; "" for none
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("left"); // after Delete
        QTest::addColumn<bool>("nothingChosen");
        QTest::newRow("Apply without changes") << ""
                                               << "007 | 1900"
                                               << "Apply" << QStringList{"002 | 976"} << false;
        QTest::newRow("Apply putting an addition in its place")
            << "555"
            << "007 | 1900"
            << "Apply" << QStringList{"001 | 555", "002 | 976"} << false;
        QTest::newRow("Cancel Changes") << "555"
                                        << "002 | 976"
                                        << "CancelChanges" << QStringList{"007 | 1900"} << false;
        // The addition was never applied, so Cancel Changes removes its slot. With nothing left to
        // stay chosen, Delete must say so and not take another entry.
        QTest::newRow("Cancel Changes taking the chosen entry away")
            << "555"
            << "001 | 555"
            << "CancelChanges" << QStringList{"002 | 976", "007 | 1900"} << true;
    }
    void aChosenTollEntryOutlivesApplyAndCancel() {
        QFETCH(QString, added);
        QFETCH(QString, chosen);
        QFETCH(QString, then);
        QFETCH(bool, nothingChosen);
        if (!added.isEmpty()) {
            kvx::test::type(box(QStringLiteral("TollRestrictSet")), added);
            press("TollAdd");
        }
        // Matches the whole entry text, so a wrong slot given to the addition already fails here.
        const QList<QListWidgetItem*> found = tollList()->findItems(chosen, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // The mouse events of a list are handled by its viewport, and the item's rectangle is
        // given in viewport coordinates.
        QTest::mouseClick(tollList()->viewport(), Qt::LeftButton, {},
                          tollList()->visualItemRect(found.first()).center());
        // Set before the press because the question of Cancel Changes is answered while the press
        // is still running. The rows that use Apply raise no question.
        ui->answer(Answer::Yes);
        press(qPrintable(then));
        press("TollDelete");
        QTEST(entries(tollList()), "left");
        QCOMPARE(ui->texts().contains(QStringLiteral("Nothing was selected for delete")),
                 nothingChosen);
    }

    void deleteWithoutASelectionSaysSo() {
        press("TollDelete");
        QCOMPARE(ui->titles(), QStringList{"Toll Restrict"});
        QCOMPARE(ui->texts(), QStringList{"Nothing was selected for delete"});
        // The focus moves to the list, where the user has to make the missing choice.
        QCOMPARE(QApplication::focusWidget(), tollList());
        QCOMPARE(tollList()->count(), 2);
        QCOMPARE(M.SpecialCodesPendingEdit, -1);
    }

    void theListSeparatorCannotBeTypedIntoANumber() {
        QLineEdit* number = box(QStringLiteral("TollRestrictSet"));
        QTest::mouseClick(number, Qt::LeftButton);
        QTest::keyClicks(number, QStringLiteral("1|2"));
        // The bar divides slot and number in the list entries, so the box drops it with one beep
        // and keeps the digits around it. A bar that comes in with the stored data is caught at
        // Apply instead.
        QCOMPARE(number->text(), QStringLiteral("12"));
        QCOMPARE(ui->beeps, 1);
    }

    void anAutodialNumberChangedInSlot150FlagsThatSlotOnly() {
        // The helper presses Down once per slot, so this walks from slot 1 through to 150. The
        // single flag checked below also shows that passing the slots in between changed none of
        // them.
        choose(QStringLiteral("AutoDialSlotSet"), QStringLiteral("150"));
        QCOMPARE(box(QStringLiteral("AutoDialNumberSet"))->text(), QString());
        kvx::test::type(box(QStringLiteral("AutoDialNumberSet")), QStringLiteral(" 555*0100#a12 "));
        QVERIFY(isRed(box(QStringLiteral("AutoDialNumberSet"))));
        QCOMPARE(M.SpecialCodesPendingEdit, 0);
        M.DataSaved = true;
        press("Apply");
        QVERIFY(ui->boxes.isEmpty());
        QCOMPARE(M.AutoDial[150], QStringLiteral("555*0100#A12"));
        QVERIFY(M.AutoDialChanged[150]);
        QCOMPARE(kvx::test::changeFlagsSet(), 1);
        QVERIFY(M.AutopatchEdited);
        QVERIFY(!M.DataSaved);
        // Apply shows the window anew and goes back to slot 1, not to the slot that was edited.
        QCOMPARE(combo(QStringLiteral("AutoDialSlotSet"))->currentText(), QStringLiteral("1"));
    }

    // Autodial and toll numbers are dialled by the controller: a character that is no DTMF key
    // is refused when its box is left (however it got in) and Add takes no such number.
    void phoneAndTollNumbersHoldDTMFKeysOnly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave"); // "Tab", "Apply" or "TollAdd"
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Shared by both kinds of number; the text before it names the field and the slot.
        const QString keysOnly =
            QStringLiteral("invalid.  Must be DTMF characters only (0-9, A-D, *, #)");
        const QString autodial = QStringLiteral("Autopatch: Autodial Slot 1 Phone Number ");
        // The number is not in the list yet, so the message names the slot that Add would give it:
        // slot 1, the lowest free one.
        const QString toll = QStringLiteral("Toll Restrict: Slot 1 Number ");
        QTest::newRow("autodial letters, Tab") << "AutoDialNumberSet"
                                               << "55xq"
                                               << "Tab"
                                               << "Autodial Slot 1" << autodial + keysOnly;
        // Blanks are removed at the ends only. One in the middle stays and is refused as no DTMF
        // key.
        QTest::newRow("autodial blank inside, Apply") << "AutoDialNumberSet"
                                                      << "555 1212"
                                                      << "Apply"
                                                      << "Autodial Slot 1" << autodial + keysOnly;
        QTest::newRow("toll E, Tab") << "TollRestrictSet"
                                     << "7E77"
                                     << "Tab"
                                     << "Toll Restrict" << toll + keysOnly;
        // Raising it to capitals does not help, as E is still no key. Add raises a single warning
        // and the number is not taken.
        QTest::newRow("toll letter beyond D, Add") << "TollRestrictSet"
                                                   << "1e"
                                                   << "TollAdd"
                                                   << "Toll Restrict" << toll + keysOnly;
    }
    void phoneAndTollNumbersHoldDTMFKeysOnly() {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, title);
        QLineEdit* b = box(name);
        // This test sends its input through the window, so the focus moves as it does for a user
        // and the check on leaving the box runs in its real order.
        clickOn(b);
        key(Qt::Key_A, Qt::ControlModifier);
        keys(typed);
        if (leave == QLatin1String("Tab"))
            key(Qt::Key_Tab);
        else
            clickOn(w(leave));
        QCOMPARE(ui->titles(), QStringList{title});
        QTEST(ui->texts().value(0), "message");
        QCOMPARE(QApplication::focusWidget(), b);
        QCOMPARE(b->text(), typed);

        // Apply, too, finds the box refused and stops there; nothing reaches the model.
        clickOn(w(QStringLiteral("Apply")));
        // The same warning again and no "APPLY FAIL": the click on Apply was stopped by the box's
        // check, as in the step before.
        QCOMPARE(ui->titles().size(), 2);
        QCOMPARE(ui->titles().last(), ui->titles().first());
        QCOMPARE(M.AutoDial[1], QStringLiteral("5551234"));
        QCOMPARE(entries(tollList()), (QStringList{"002 | 976", "007 | 1900"}));
        QCOMPARE(kvx::test::changeFlagsSet(), 0);
    }

    // A toll number typed in lower case passes and is taken in capitals, as an autodial number.
    void aTollNumberIsTakenInCapitals() {
        QLineEdit* number = box(QStringLiteral("TollRestrictSet"));
        clickOn(number);
        keys(QStringLiteral("12ab"));
        // Leaving the box checks the number in lower case too. The blanks are tried separately
        // below, where Add trims them off.
        key(Qt::Key_Tab);
        QVERIFY(ui->boxes.isEmpty());
        kvx::test::type(number, QStringLiteral(" 12ab "));
        press("TollAdd");
        QVERIFY(ui->boxes.isEmpty());
        // Capitals appear in the list as soon as the number is added, before Apply writes it to
        // the model.
        QCOMPARE(entries(tollList()).last(), QStringLiteral("001 | 12AB"));
        clickOn(w(QStringLiteral("Apply")));
        QVERIFY(ui->boxes.isEmpty());
        QCOMPARE(M.TollRestrict[1], QStringLiteral("12AB"));
    }

    // Apply checks every changed autodial slot, also one left without its check (Apply called
    // as DoApply, another slot put on show): the slot comes on show before its warning.
    void applyRefusesAnAutodialNumberOfOtherKeys() {
        clickOn(box(QStringLiteral("AutoDialNumberSet")));
        key(Qt::Key_A, Qt::ControlModifier);
        keys(QStringLiteral("55XQ"));
        // Calls the handler directly, so the focus stays in the box and its check does not run.
        // The bad number goes into the working copy of slot 1 while slot 3 comes on show.
        logic().AutoDialSlotSet_Click(3);
        QCOMPARE(box(QStringLiteral("AutoDialNumberSet"))->text(), QStringLiteral("911"));
        // Also called directly, since a click on the button would move the focus first. The first
        // warning comes from Apply's own check of the slots, and "APPLY FAIL" follows it.
        window->DoApply();
        QCOMPARE(ui->titles(), (QStringList{"Autodial Slot 1", "APPLY FAIL"}));
        QCOMPARE(combo(QStringLiteral("AutoDialSlotSet"))->currentText(), QStringLiteral("1"));
        QCOMPARE(box(QStringLiteral("AutoDialNumberSet"))->text(), QStringLiteral("55XQ"));
        QCOMPARE(QApplication::focusWidget(), box(QStringLiteral("AutoDialNumberSet")));
        QCOMPARE(M.AutoDial[1], QStringLiteral("5551234"));
        QVERIFY(!M.AutoDialChanged[1]);
    }

    // A toll number the file held with blanks around it is taken trimmed, so Apply copies it:
    // one holding other keys is refused there, naming its slot.
    void applyRefusesATollNumberOfOtherKeys() {
        // Trimmed to "7|77" it differs from the model, so Apply counts it as changed and checks
        // it. The bar could not have been typed into the box.
        M.TollRestrict[4] = QStringLiteral(" 7|77 ");
        reopen();
        window->DoApply();
        QCOMPARE(ui->titles(), (QStringList{"Toll Restrict", "APPLY FAIL"}));
        QCOMPARE(ui->texts().first(),
                 QStringLiteral("Toll Restrict: Slot 4 Number invalid.  Must be DTMF characters "
                                "only (0-9, A-D, *, #)"));
        // The number sits in the list and not in the entry box, so the focus goes to the list.
        QCOMPARE(QApplication::focusWidget(), tollList());
        // The blanks are still there, which shows that the refused Apply did not copy even the
        // trimmed text.
        QCOMPARE(M.TollRestrict[4], QStringLiteral(" 7|77 "));
        QCOMPARE(kvx::test::changeFlagsSet(), 0);
    }

    // Browsing: a slot whose number differs from the box's runs the box's change.
    void browsingTheAutodialSlots_data() {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("word");
        // Slot 2 repeats the number of slot 1, so the box's text does not change and no edit is
        // noted. Slot 3 holds 911, and the changed text alone makes the state 0.
        QTest::newRow("same number as slot 1") << "2" << -1;
        QTest::newRow("another number") << "3" << 0;
    }
    void browsingTheAutodialSlots() {
        QFETCH(QString, slot);
        QFETCH(int, word);
        choose(QStringLiteral("AutoDialSlotSet"), slot);
        QCOMPARE(box(QStringLiteral("AutoDialNumberSet"))->text(), M.AutoDial[slot.toInt()]);
        QCOMPARE(M.SpecialCodesPendingEdit, word);
        // The colour compares the box with the slot now on show, so merely looking at another slot
        // leaves it black even where an edit is noted.
        QVERIFY(!isRed(box(QStringLiteral("AutoDialNumberSet"))));
        QCOMPARE(logic().CurrentAutoDialSlot, slot.toInt());
    }

    void choicesSetTheirFlags_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("entry"); // combos; "" for buttons
        // Option buttons do not turn red themselves; the frame around them does. An empty name
        // means that the control carries its own colour.
        QTest::addColumn<QString>("frame"); // coloured instead of the button, if any
        QTest::newRow("regenerate to port 2") << "DTMFPortSet"
                                              << "Port 2"
                                              << "";
        QTest::newRow("regenerate macro 7") << "DTMFSpeechSet"
                                            << "7"
                                            << "";
        QTest::newRow("no patch ports") << "EnablePatchSet"
                                        << "None"
                                        << "";
        QTest::newRow("patch muting off") << "PatchMuteSet"
                                          << ""
                                          << "";
        QTest::newRow("second digit") << "SecondDigitSet"
                                      << ""
                                      << "DTMF_Mute_Select_Frame";
        QTest::newRow("compass heading") << "CompassSet"
                                         << ""
                                         << "WindDirection_Select_Frame";
        QTest::newRow("DR1 mode") << "DR1ModeSelect"
                                  << ""
                                  << "";
        QTest::newRow("subset disabled") << "MacroSubsetEnable"
                                         << ""
                                         << "";
    }
    void choicesSetTheirFlags() {
        QFETCH(QString, control);
        QFETCH(QString, entry);
        QFETCH(QString, frame);
        // An empty entry marks a check box or option button, which is ticked; the other rows pick
        // the entry from a list.
        if (entry.isEmpty())
            kvx::test::tick(w<QAbstractButton>(control));
        else
            choose(control, entry);
        QVERIFY(isRed(w(frame.isEmpty() ? control : frame)));
        QCOMPARE(M.SpecialCodesPendingEdit, 0);
        M.DataSaved = true;
        press("Apply");
        QVERIFY(ui->boxes.isEmpty());
        QCOMPARE(kvx::test::changeFlagsSet(), 1);
        QVERIFY(!M.DataSaved);
        // None of these choices counts as an autopatch edit, not even the patch ports or patch
        // muting. Changed toll and autodial numbers do, as the tests above show.
        QVERIFY(!M.AutopatchEdited);
        if (control == QLatin1String("DTMFPortSet")) {
            QCOMPARE(M.DTMFPort, QStringLiteral("2"));
            QVERIFY(M.DTMFRegenChanged);
        }
        // Macro numbers are stored with two digits, so the entry 7 becomes "07".
        if (control == QLatin1String("DTMFSpeechSet")) QCOMPARE(M.DTMFSpeech, QStringLiteral("07"));
        if (control == QLatin1String("EnablePatchSet"))
            QCOMPARE(M.EnablePatch, QStringLiteral("0"));
        if (control == QLatin1String("SecondDigitSet"))
            QCOMPARE(M.DTMFMuteDigitSelect, QStringLiteral("2"));
        if (control == QLatin1String("CompassSet"))
            QCOMPARE(M.WindDirectionSelect, QStringLiteral("1"));
        // Apply makes the new values the ones compared against, so the red goes although the
        // choices stay.
        for (QWidget* c : window->findChildren<QWidget*>()) QVERIFY(!isRed(c));
    }

    // Autopatch edits, once made, keep every later Apply marking the database unsaved.
    void applyWithoutEditsMarksUnsavedWhileSomethingWaits_data() {
        QTest::addColumn<bool>("autopatch");
        QTest::addColumn<bool>("prefixFlag");
        QTest::newRow("autopatch edited") << true << false;
        QTest::newRow("a prefix waits") << false << true;
        QTest::newRow("nothing waits") << false << false;
    }
    void applyWithoutEditsMarksUnsavedWhileSomethingWaits() {
        QFETCH(bool, autopatch);
        QFETCH(bool, prefixFlag);
        M.AutopatchEdited = autopatch;
        // Set by hand to stand for a change from an earlier Apply that is still flagged. Nothing
        // is edited in this window.
        M.PreProgramPrefixChanged = prefixFlag;
        M.DataSaved = true;
        press("Apply");
        // Either cause alone is enough to clear DataSaved; with both false an Apply without edits
        // leaves it true.
        QCOMPARE(M.DataSaved, !(autopatch || prefixFlag));
        QCOMPARE(M.SpecialCodesPendingEdit, -1);
    }

    void cancelChangesAsksThenRestores() {
        // 7 is within 1 to 8, so moving on to the list raises no warning and the first box
        // recorded is the question.
        kvx::test::type(box(QStringLiteral("RingNumberSet")), QStringLiteral("7"));
        choose(QStringLiteral("cboMacroSubsetEnd"), QStringLiteral("3"));
        ui->answer(Answer::No);
        press("CancelChanges");
        QCOMPARE(ui->titles(), QStringList{"SPECIAL CODES/AUTOPATCH CANCEL CHANGES"});
        QCOMPARE(ui->texts(),
                 QStringList{"This will cancel all Special Codes/Autopatch changes made since your "
                             "last Special Codes/Autopatch 'Apply' or Special Codes/Autopatch "
                             "'Cancel Changes'\r\n\r\nYes to proceed, No to return to editing "
                             "without cancelling"});
        // After No the edits are still there, shown by the list's colour.
        QVERIFY(isRed(combo(QStringLiteral("cboMacroSubsetEnd"))));
        ui->answer(Answer::Yes);
        press("CancelChanges");
        // The edits had not been applied, so the model still holds the values to go back to: 4
        // rings and an end of 10.
        QCOMPARE(box(QStringLiteral("RingNumberSet"))->text(), QStringLiteral("4"));
        QCOMPARE(combo(QStringLiteral("cboMacroSubsetEnd"))->currentText(), QStringLiteral("10"));
        for (QWidget* c : window->findChildren<QWidget*>()) QVERIFY(!isRed(c));
        QCOMPARE(M.SpecialCodesPendingEdit, -1);
        QCOMPARE(kvx::test::changeFlagsSet(), 0);
    }

    // The access codes have their own dialog, modal, that leaves this window's edits alone.
    void theUnlockButtonOpensTheAccessCodeDialog() {
        kvx::test::TestHome home;
        M.CurrentPortUnlock[1] = QStringLiteral("123");
        M.Lock = QStringLiteral("77");
        M.Terminator = QStringLiteral("#");
        // Leaves an edit pending on purpose. The checks at the end look for it again after the
        // dialog has closed.
        choose(QStringLiteral("DTMFPortSet"), QStringLiteral("Port 3"));
        QString shown;
        bool modal = false;
        // Has to be set up before the press, which does not return while the modal dialog is open.
        // The timer fires inside the dialog's own event loop, reads its title and closes it. A
        // failing QVERIFY leaves just this lambda.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog->windowTitle();
            modal = dialog->isModal();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdClose")),
                              Qt::LeftButton);
        });
        press("cmdUnlock");
        QCOMPARE(shown, QStringLiteral("Unlock, Lock, and Terminator"));
        QVERIFY(modal);
        // The press has returned, so the dialog must be gone from the screen; the next check makes
        // sure that it no longer hangs on the window as a child either.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->findChildren<QDialog*>().isEmpty()); // unloaded once closed
        // The 0 comes from the port chosen above, not from the dialog. The port is still red and
        // the model still holds "99", so the dialog neither applied nor dropped the edit.
        QCOMPARE(M.SpecialCodesPendingEdit, 0);
        QVERIFY(isRed(combo(QStringLiteral("DTMFPortSet"))));
        QCOMPARE(M.DTMFPort, QStringLiteral("99"));
        QVERIFY(ui->boxes.isEmpty());
    }
};

// Supplies main() with the QApplication that the window, its dialog and the focus checks need.
QTEST_MAIN(TestSpecialCodesWindow)
#include "test_specialcodes_window.moc"
