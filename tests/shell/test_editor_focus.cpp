// The focus and the editor in front, driven as a user drives the program: every click, key and
// wheel turn goes to the main window as the window system delivers it, at the size the main
// window opens with on a 1280 x 800 work area, with the database open and no window manager
// (message boxes take the activation and give nothing back).
//
// - A refused box keeps the focus after its warning: Tab, Shift+Tab, a click elsewhere or a
//   selector checks it again and leaves the focus in it.
// - The main window's tab strip takes the wheel only while it has the focus.
// - Another page of an editor leaves the focus on its tab, never in a box not entered; a click
//   into a box that holds the focus without having been entered enters it.
// - The editor in front is the strip's tab, however it came to the front.
// - An editor holding an unapplied edit, minimised, maximised or restored, comes back whole,
//   current and with the focus when another is chosen: one question per attempt.
// - Cancel Changes, clicked or by its mnemonic, cancels while a box fails.
// - After a box the window that had the focus is active again.

#include "editors/id/widgets/id_window.h"
#include "tests/shell/frame_driver.h"
#include "tests/shell/work_area_screen.h"
#include "tests/support/no_window_manager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

using namespace kvx;
using kvx::test::Frame;

namespace {

constexpr QSize WorkArea(1280, 800);

// How the editor holding the edit was left, and how another editor is then chosen.
enum class Left { Minimised, Maximised, Restored };
enum class Choice { Click, Strip, CtrlTab, WindowList, OpenMenu };

// How the user tries to leave a refused box.
enum class Way { Tab, ShiftTab, ClickElsewhere, Selector };

struct FailingBox {
    int tab;         // of the main window's strip
    int page;        // of the editor's own tabs, -1 for none
    QString field;   // the box
    int control;     //
    QString invalid; // typed into it
    QString title;   // of its warning
    QString other;   // another control of the window, clicked to leave the box
    int otherControl;
    int selectorPage; // another page of the editor's tabs, or -1
    QString selector; // else a combo box choosing another element
};

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Left)
Q_DECLARE_METATYPE(Choice)
Q_DECLARE_METATYPE(FailingBox)

class TestEditorFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false); }

    // Every editor with a box that can be refused (Port Switches has none).
    void aRefusedBoxKeepsTheFocus_data() {
        QTest::addColumn<FailingBox>("box");
        QTest::addColumn<Way>("way");
        const QList<std::pair<const char*, FailingBox>> boxes = {
            {"Timers",
             {0, 0, "HangTimer1", 1, "999", "Port 1: Hang Timer", "HangTimer2", 1, 1, ""}},
            {"Courtesy",
             {1, -1, "Delay1Set", 0, "10001", "WhichPort 1: Delay1", "Dur1Set", 0, -1, "CTSet1"}},
            {"Macros", {2, 0, "MacroSet", 4, "999", "Macro 4", "MacroSet", 5, 1, ""}},
            {"Scheduler",
             {3, -1, "ClockCorrectionSet", 0, "77", "", "DOWSet", 0, -1, "SetPointNumSet"}},
            {"Analog",
             {4, 8, "MeterSetPointSet", 0, "35001", "Meter Trip Value", "VrefSetting", 0, -1,
              "MeterAlarmNumSet"}},
            {"ID",
             {5, 1, "VoiceID1Set", 2, "HELLO XYZZY", "Voice ID1 Port 2", "CWSpeedSet", 2, 0, ""}},
            {"Messages",
             {6, 1, "MessageSet", 15, "XYZZY", "Message Macro 15", "MessageSet", 16, 0, ""}},
            {"DTMF", {7, 1, "DTMFSet", 25, "12E", "DTMF Memory 25", "DTMFSet", 26, 0, ""}},
            {"Alarms",
             {8, -1, "OtherFreqStringSet", 0, "1465X", "Remote Base Frequency",
              "RemoteBasePrefixSet", 0, -1, "OtherMemoryNum"}},
            {"Special Codes",
             {9, -1, "RingNumberSet", 0, "9", "", "APTimeOutSet", 0, -1, "AutoDialSlotSet"}},
        };
        const QList<std::pair<const char*, Way>> ways = {{"Tab", Way::Tab},
                                                         {"Shift+Tab", Way::ShiftTab},
                                                         {"click elsewhere", Way::ClickElsewhere},
                                                         {"selector", Way::Selector}};
        for (const auto& [editor, box] : boxes)
            for (const auto& [name, way] : ways)
                QTest::addRow("%s, %s", editor, name) << box << way;
    }
    void aRefusedBoxKeepsTheFocus() {
        QFETCH(FailingBox, box);
        QFETCH(Way, way);
        Frame d;
        d.clickStrip(box.tab);
        EditorWindow* e = d.editor(box.tab);
        auto* tabs = e->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        if (box.page >= 0) d.clickPage(tabs, box.page);
        auto* field = qobject_cast<QLineEdit*>(e->control(box.field, box.control));
        QVERIFY(field);
        QWidget* other = e->control(box.other, box.otherControl);
        QVERIFY(other);
        auto* selector = box.selector.isEmpty() ? nullptr : e->findChild<QComboBox*>(box.selector);
        QVERIFY(selector || box.selectorPage >= 0);

        test::NoWindowManagerUi noManager(d.f.ui);
        d.type(field, box.invalid);
        d.click(other);
        QCOMPARE(d.f.ui.boxes.size(), 1);
        const QString typed = field->text();
        const QString title = d.f.ui.titles().constFirst();
        if (!box.title.isEmpty()) QCOMPARE(title, box.title);
        // The editor's window is active again, the focus in the box.
        QTRY_VERIFY(d.main->isActiveWindow());
        QCOMPARE(d.focus(), field);
        const int page = tabs ? tabs->currentIndex() : -1;
        const int item = selector ? selector->currentIndex() : -1;

        switch (way) {
        case Way::Tab:
            d.key(Qt::Key_Tab);
            break;
        case Way::ShiftTab:
            d.key(Qt::Key_Tab, Qt::ShiftModifier);
            break;
        case Way::ClickElsewhere:
            d.click(other);
            break;
        case Way::Selector:
            if (selector)
                d.click(selector);
            else
                d.clickPage(tabs, box.selectorPage);
            break;
        }
        QCOMPARE(d.f.ui.titles(), (QStringList{title, title}));
        QTRY_VERIFY(d.main->isActiveWindow());
        QCOMPARE(d.focus(), field);
        QCOMPARE(field->text(), typed);
        if (tabs) QCOMPARE(tabs->currentIndex(), page);
        if (selector) QCOMPARE(selector->currentIndex(), item);
        QCOMPARE(d.strip(), box.tab);

        // Typing goes on in the box; a value that passes lets the focus go.
        d.key(Qt::Key_End);
        QCOMPARE(d.focus(), field);
    }

    // Two wheel turns over the strip while an editor's box has the focus change nothing.
    void theStripTakesTheWheelOnlyWithTheFocus() {
        Frame d;
        d.clickStrip(4);
        QLineEdit* box = nullptr;
        for (QLineEdit* b : d.editor(4)->findChildren<QLineEdit*>())
            if (!box && b->isVisible()) box = b;
        QVERIFY(box);
        d.click(box);
        QCOMPARE(d.focus(), box);
        d.wheel(d.main->tabStrip(), -1);
        d.wheel(d.main->tabStrip(), -1);
        QCOMPARE(d.strip(), 4);
        QCOMPARE(d.front(), QStringLiteral("Analog"));
        QCOMPARE(d.focus(), box);
        QVERIFY(d.f.ui.boxes.isEmpty());
    }

    // After another page or port is brought forward no caret sits in a box the user has not
    // entered: the page's tab keeps the focus, and typing changes no box. The window's own move
    // of the focus into a box is no entering; a click into that box is.
    void noCaretInABoxNotEntered_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("start"); // the box entered first, on page 0 or 1
        QTest::addColumn<int>("startControl");
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("page");       // brought forward next
        QTest::addColumn<QString>("target"); // the box the focus used to land in
        QTest::addColumn<int>("targetControl");
        QTest::newRow("messages 13, then 21-30")
            << 6 << "MessageSet" << 13 << 1 << 2 << "MessageSet" << 21;
        QTest::newRow("ID CW ID 1, then port 2")
            << 5 << "CWID1Set" << 1 << 0 << 1 << "VoiceID1Set" << 2;
        QTest::newRow("DTMF 3, then 21-40") << 7 << "DTMFSet" << 3 << 0 << 1 << "DTMFSet" << 21;
        QTest::newRow("macros 2, then 11-20") << 2 << "MacroSet" << 2 << 0 << 1 << "MacroSet" << 11;
    }
    void noCaretInABoxNotEntered() {
        QFETCH(int, tab);
        QFETCH(QString, start);
        QFETCH(int, startControl);
        QFETCH(int, startPage);
        QFETCH(int, page);
        QFETCH(QString, target);
        QFETCH(int, targetControl);
        Frame d;
        d.clickStrip(tab);
        EditorWindow* e = d.editor(tab);
        auto* tabs = e->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        auto* id = qobject_cast<IDWindow*>(e);
        d.clickPage(tabs, startPage);
        auto* first = qobject_cast<QLineEdit*>(e->control(start, startControl));
        d.click(first);
        QCOMPARE(d.focus(), first);
        if (id) QVERIFY(id->CwList()->isVisible() && id->CwList()->isEnabled());
        const int word = PendingEditWord(e->id());

        auto* box = qobject_cast<QLineEdit*>(e->control(target, targetControl));
        const QString text = box->text();
        if (!id) QCOMPARE(text, QStringLiteral("NONE STORED"));
        d.clickPage(tabs, page);
        QCOMPARE(d.focus(), tabs->tabBar());
        d.typeKeys(QStringLiteral(" ONE"));
        QCOMPARE(box->text(), text);
        QCOMPARE(PendingEditWord(e->id()), word);
        if (id) QVERIFY(id->CwList()->isVisible() && !id->VocabList()->isVisible());

        // Back: the tab keeps the focus; the box entered before is entered again by a click.
        d.clickPage(tabs, startPage);
        QCOMPARE(d.focus(), tabs->tabBar());
        d.clickPage(tabs, page);

        // The window's own move into the box, then a click into it: entered.
        box->setFocus(Qt::OtherFocusReason);
        d.settle();
        QCOMPARE(box->text(), text);
        d.click(box);
        QCOMPARE(d.focus(), box);
        if (id) {
            QVERIFY(id->VocabList()->isVisible() && id->VocabList()->isEnabled());
            QVERIFY(!id->CwList()->isVisible());
        } else {
            QCOMPARE(box->text(), QString()); // "NONE STORED" emptied for typing
        }
    }

    // An editor brought forward puts the focus in its first box without entering it: a "NONE
    // STORED" memory there stays as it is, and leaving the editor asks nothing. A key typed
    // there enters it first, as a click does: the memory is emptied and takes the key.
    void anEditorBroughtForwardIsNotEdited_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("key");
        QTest::newRow("macros") << 2 << "1";
        QTest::newRow("messages") << 6 << "O";
        QTest::newRow("DTMF") << 7 << "1";
    }
    void anEditorBroughtForwardIsNotEdited() {
        QFETCH(int, tab);
        QFETCH(QString, key);
        Frame d;
        d.clickStrip(tab);
        EditorWindow* e = d.editor(tab);
        auto* box = qobject_cast<QLineEdit*>(d.focus());
        QVERIFY(box && e->isAncestorOf(box));
        QCOMPARE(box->text(), QStringLiteral("NONE STORED"));
        QVERIFY(PendingEditWord(e->id()) <= 0);
        d.clickStrip(0);
        QCOMPARE(d.f.ui.titles(), QStringList());
        QCOMPARE(d.strip(), 0);

        d.clickStrip(tab);
        QCOMPARE(d.focus(), box);
        QCOMPARE(box->text(), QStringLiteral("NONE STORED"));
        d.typeKeys(key);
        QCOMPARE(box->text(), key);
        QVERIFY(PendingEditWord(e->id()) > 0);
    }

    // The editor in front is the strip's tab: a click into another editor's window goes through
    // the strip's path with its guard, and a click on the current tab brings its editor back.
    void theEditorInFrontIsTheCurrentTab() {
        Frame d;
        QCOMPARE(d.strip(), 0);
        QCOMPARE(d.front(), QStringLiteral("Timers"));

        // Special Codes, partly uncovered, clicked; 123 typed as its pre-access code.
        d.main->editorWindow(9)->move(320, 160);
        const auto special = d.visiblePart(9);
        QVERIFY(special);
        d.clickAt(*special);
        QCOMPARE(d.front(), QStringLiteral("SpecialCodes"));
        QCOMPARE(d.strip(), 9);
        QCOMPARE(d.main->logic().CurrentTab, 9);
        auto* pre = qobject_cast<QLineEdit*>(d.editor(9)->control(QStringLiteral("PreAccessSet")));
        QVERIFY(pre);
        d.type(pre, QStringLiteral("123"));
        QVERIFY(M.SpecialCodesPendingEdit > 0);

        // Closing the main window asks about the unapplied edit first, and stays.
        d.main->close();
        d.settle();
        QCOMPARE(d.f.ui.titles().value(0),
                 QStringLiteral("Unapplied Special Codes/Autopatch Changes"));
        QCOMPARE(d.f.ended, 0);

        // Leaving it for the visible part of another window is refused the same way.
        d.f.ui.boxes.clear();
        d.main->editorWindow(4)->raise();
        d.main->editorWindow(9)->raise();
        const auto analog = d.visiblePart(4);
        QVERIFY(analog);
        d.clickAt(*analog);
        QCOMPARE(d.f.ui.titles(),
                 QStringList{QStringLiteral("Unapplied Special Codes/Autopatch Changes")});
        QCOMPARE(d.front(), QStringLiteral("SpecialCodes"));
        QCOMPARE(d.strip(), 9);

        // Applied, the other window comes to the front with its tab.
        d.editor(9)->Apply_Click();
        d.f.ui.boxes.clear();
        d.clickAt(*d.visiblePart(4));
        QVERIFY(d.f.ui.boxes.isEmpty());
        QCOMPARE(d.front(), QStringLiteral("Analog"));
        QCOMPARE(d.strip(), 4);

        // The frame's keyboard switch to the next window is a tab click too.
        d.main->mdiArea()->activateNextSubWindow();
        d.settle();
        const QString next = d.front();
        QVERIFY(next != QStringLiteral("Analog"));
        QCOMPARE(QString::fromLatin1(editorTab(d.strip()).editor), next);

        // A click on the tab already current brings its editor to the front.
        d.main->editorWindow(d.strip())->lower();
        d.clickStrip(d.strip());
        QCOMPARE(d.front(), next);
        QCOMPARE(
            d.main->mdiArea()->subWindowList(QMdiArea::StackingOrder).constLast()->objectName(),
            next);
    }
    // The user leaves Timers minimised, maximised or restored, with 201 (or 999, out of range)
    // typed in Hang #1 and not applied, or nothing typed, then chooses Special Codes by each
    // way there is (Ctrl+Tab: the next editor), or File > Open. The edit keeps Timers: one
    // question, and Timers back whole, current, with the focus in Hang #1 and the typed value
    // in it; every further attempt asks once more. Without an edit the other editor comes to
    // the front with its tab.
    void anEditorHoldingAnEditComesBack_data() {
        QTest::addColumn<Left>("left");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QString>("typed"); // into Hang #1; empty: nothing typed
        const QList<std::pair<const char*, Left>> lefts = {{"minimised", Left::Minimised},
                                                           {"maximised", Left::Maximised},
                                                           {"restored", Left::Restored}};
        const QList<std::pair<const char*, Choice>> choices = {{"click", Choice::Click},
                                                               {"strip", Choice::Strip},
                                                               {"Ctrl+Tab", Choice::CtrlTab},
                                                               {"window list", Choice::WindowList},
                                                               {"File > Open", Choice::OpenMenu}};
        for (const auto& [leftName, left] : lefts)
            for (const auto& [choiceName, choice] : choices) {
                // A maximised editor covers the others: nothing to click. Inside a window with
                // pages Ctrl+Tab turns the pages, so only a minimised editor hands it on.
                if (left == Left::Maximised && choice == Choice::Click) continue;
                if (left != Left::Minimised && choice == Choice::CtrlTab) continue;
                if (left != Left::Minimised && choice == Choice::OpenMenu) continue;
                for (const char* typed : {"201", "", "999"}) {
                    // A value that fails its check is no leaving when it is minimised away.
                    if (*typed == '9' && (left != Left::Minimised || choice > Choice::Strip))
                        continue;
                    // Without an edit Open goes on to its file choice.
                    if (!*typed && choice == Choice::OpenMenu) continue;
                    QTest::addRow("%s, %s, %s", leftName, choiceName, *typed ? typed : "clean")
                        << left << choice << QString::fromLatin1(typed);
                }
            }
    }
    void anEditorHoldingAnEditComesBack() {
        QFETCH(Left, left);
        QFETCH(Choice, choice);
        QFETCH(QString, typed);
        const bool edited = !typed.isEmpty();
        Frame d;
        test::NoWindowManagerUi noManager(d.f.ui);
        QMdiSubWindow* timers = d.main->editorWindow(0);
        auto* hang =
            qobject_cast<QLineEdit*>(d.editor(0)->control(QStringLiteral("HangTimer1"), 1));
        QVERIFY(hang);
        const QString model = hang->text();
        if (edited)
            d.type(hang, typed);
        else
            d.click(hang);

        switch (left) {
        case Left::Minimised:
            d.clickTitleButton(0, QStyle::SC_TitleBarMinButton);
            QVERIFY(timers->isMinimized());
            break;
        case Left::Maximised:
            d.clickTitleButton(0, QStyle::SC_TitleBarMaxButton);
            QVERIFY(timers->isMaximized());
            break;
        case Left::Restored:
            d.clickTitleButton(0, QStyle::SC_TitleBarMaxButton);
            QVERIFY(timers->isMaximized());
            d.clickMenuBarControl(QStyle::SC_MdiNormalButton);
            QVERIFY(!timers->isMaximized() && !timers->isMinimized());
            break;
        }
        QVERIFY(d.f.ui.boxes.isEmpty());

        const auto choose = [&] {
            switch (choice) {
            case Choice::Click: {
                const auto special = d.visiblePart(9);
                QVERIFY(special);
                d.clickAt(*special);
                break;
            }
            case Choice::Strip:
                d.clickStrip(9);
                break;
            case Choice::CtrlTab:
                QTest::keyPress(d.main->windowHandle(), Qt::Key_Control);
                QTest::keyClick(d.main->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
                QTest::keyRelease(d.main->windowHandle(), Qt::Key_Control);
                break;
            case Choice::WindowList:
                d.main->mdiArea()->setActiveSubWindow(d.main->editorWindow(9));
                break;
            case Choice::OpenMenu:
                d.f.click(QStringLiteral("mnuFileOpen"));
                break;
            }
            for (int i = 0; i < 5; ++i) d.settle();
        };
        choose();
        if (QTest::currentTestFailed()) return;

        if (!edited) {
            QVERIFY(d.f.ui.boxes.isEmpty());
            QVERIFY(d.front() != QStringLiteral("Timers"));
            QCOMPARE(QString::fromLatin1(editorTab(d.strip()).editor), d.front());
            QCOMPARE(d.main->logic().CurrentTab, d.strip());
            return;
        }
        const QString question = QStringLiteral("Unapplied Timer Changes");
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QCOMPARE(d.f.ui.titles(), QStringList(attempt, question));
            QVERIFY(!timers->isMinimized());
            QCOMPARE(timers->isMaximized(), left == Left::Maximised);
            QCOMPARE(d.front(), QStringLiteral("Timers"));
            QCOMPARE(d.strip(), 0);
            QCOMPARE(d.main->logic().CurrentTab, 0);
            QTRY_VERIFY(d.main->isActiveWindow());
            QCOMPARE(d.focus(), hang);
            QCOMPARE(hang->text(), typed);
            QVERIFY(M.TimersPendingEdit > 0);
            if (attempt == 1 && left == Left::Minimised) {
                // Minimised again, then chosen again: asked once more.
                d.clickTitleButton(0, QStyle::SC_TitleBarMinButton);
                QVERIFY(timers->isMinimized());
            }
            if (attempt == 1) choose();
        }
        // Typing goes on in the box; the edit can be cancelled, and then Special Codes comes.
        d.key(Qt::Key_End);
        d.typeKeys(QStringLiteral("0"));
        QCOMPARE(hang->text(), typed + QLatin1Char('0'));
        d.click(d.editor(0)->findChild<QPushButton*>(QStringLiteral("CancelChanges")));
        QCOMPARE(hang->text(), model);
        d.f.ui.boxes.clear();
        d.clickStrip(9);
        QVERIFY(d.f.ui.boxes.isEmpty());
        QCOMPARE(d.front(), QStringLiteral("SpecialCodes"));
        QCOMPARE(d.strip(), 9);
    }

    // While a box fails, Cancel Changes, clicked or by its mnemonic, asks its question at once
    // and its Yes brings the stored value back: cancelling is how the user leaves a value they
    // cannot correct.
    void cancelChangesCancelsWhileABoxFails_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("invalid");
        QTest::addColumn<QString>("other"); // clicked to leave the box
        QTest::addColumn<int>("otherControl");
        QTest::addColumn<QString>("question"); // the title of Cancel Changes' question
        QTest::addColumn<bool>("mnemonic");
        const QList<std::tuple<const char*, int, int, const char*, int, const char*, const char*,
                               int, const char*>>
            boxes = {
                {"Timers", 0, 0, "HangTimer1", 1, "999", "HangTimer2", 1, "TIMER CANCEL CHANGES"},
                {"Courtesy", 1, -1, "Delay1Set", 0, "10001", "Dur1Set", 0,
                 "COURTESY TONE CANCEL CHANGES"},
                {"Macros", 2, 0, "MacroCodeSet", 3, "1G", "MacroSet", 4, "MACRO CANCEL CHANGES"},
                {"Scheduler", 3, -1, "ClockCorrectionSet", 0, "77", "DOWSet", 0,
                 "SCHEDULER CANCEL CHANGES"},
                {"Analog", 4, 8, "MeterSetPointSet", 0, "35001", "VrefSetting", 0,
                 "ANALOG CANCEL CHANGES"},
                {"ID", 5, 1, "VoiceID1Set", 2, "HELLO XYZZY", "CWSpeedSet", 2, "ID CANCEL CHANGES"},
                {"Messages", 6, 1, "MessageSet", 15, "XYZZY", "MessageSet", 16,
                 "MESSAGE MACRO CANCEL CHANGES"},
                {"DTMF", 7, 1, "DTMFSet", 25, "12E", "DTMFSet", 26, "DTMF CANCEL CHANGES"},
                {"Alarms", 8, -1, "OtherFreqStringSet", 0, "1465X", "RemoteBasePrefixSet", 0,
                 "ALARM/REMOTE BASE CANCEL CHANGES"},
                {"Special Codes", 9, -1, "RingNumberSet", 0, "9", "APTimeOutSet", 0,
                 "SPECIAL CODES/AUTOPATCH CANCEL CHANGES"},
            };
        for (const auto& [editor, tab, page, field, control, invalid, other, otherControl,
                          question] : boxes)
            for (const bool mnemonic : {false, true}) {
                if (mnemonic && tab == 0) continue; // Timers' "Cancel Changes" has none
                QTest::addRow("%s, %s", editor, mnemonic ? "mnemonic" : "click")
                    << tab << page << QString::fromLatin1(field) << control
                    << QString::fromLatin1(invalid) << QString::fromLatin1(other) << otherControl
                    << QString::fromLatin1(question) << mnemonic;
            }
    }
    void cancelChangesCancelsWhileABoxFails() {
        QFETCH(int, tab);
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(int, control);
        QFETCH(QString, invalid);
        QFETCH(QString, other);
        QFETCH(int, otherControl);
        QFETCH(QString, question);
        QFETCH(bool, mnemonic);
        Frame d;
        d.clickStrip(tab);
        EditorWindow* e = d.editor(tab);
        if (page >= 0) d.clickPage(e->findChild<QTabWidget*>(QStringLiteral("SSTab1")), page);
        auto* box = qobject_cast<QLineEdit*>(e->control(field, control));
        QVERIFY(box);
        const QString stored = box->text();
        test::NoWindowManagerUi noManager(d.f.ui);
        d.type(box, invalid);
        d.click(e->control(other, otherControl));
        const QString typed = box->text(); // as the check left it ("1 2 E" for DTMF keys)
        QCOMPARE(d.f.ui.boxes.size(), 1);
        const QString warning = d.f.ui.titles().constFirst();
        QCOMPARE(d.focus(), box);

        auto* cancel = e->findChild<QPushButton*>(tab == 7 ? QStringLiteral("Cancel")
                                                           : QStringLiteral("CancelChanges"));
        QVERIFY(cancel);
        QVERIFY(cancel->isVisible());
        d.f.ui.answer(Answer::No);
        if (mnemonic) {
            const QKeySequence alt = QKeySequence::mnemonic(cancel->text());
            QVERIFY(!alt.isEmpty());
            d.key(alt[0].key(), alt[0].keyboardModifiers());
        } else {
            d.click(cancel);
        }
        // A mnemonic presses the button as a click would, a moment later.
        QTRY_COMPARE(d.f.ui.titles(), (QStringList{warning, question}));
        QCOMPARE(box->text(), typed); // No: back to editing, nothing cancelled

        d.f.ui.answer(Answer::Yes);
        d.click(cancel);
        QCOMPARE(d.f.ui.titles(), (QStringList{warning, question, question}));
        QCOMPARE(box->text(), stored);
        QCOMPARE(PendingEditWord(e->id()), -1);
        QTRY_VERIFY(d.main->isActiveWindow());
        // The box passes now: the focus moves on without a warning.
        d.click(e->control(other, otherControl));
        QCOMPARE(d.f.ui.boxes.size(), 3);
    }

    // A box takes the activation and, where no window manager runs, gives nothing back: the
    // window that had the focus is active again after it, the caret in the box it was in.
    void theWindowThatHadTheFocusIsActiveAfterABox() {
        Frame d;
        test::NoWindowManagerUi noManager(d.f.ui);
        auto* hang =
            qobject_cast<QLineEdit*>(d.editor(0)->control(QStringLiteral("HangTimer2"), 1));
        QVERIFY(hang);
        d.click(hang);
        QCOMPARE(d.focus(), hang);
        const QString before = hang->text();
        d.f.click(QStringLiteral("Toolbar1(9)")); // Reset: only over a serial link
        d.settle();
        QCOMPARE(d.f.ui.texts(),
                 QStringList{"This feature can only be used with a direct serial connection"});
        QTRY_VERIFY(d.main->isActiveWindow());
        QCOMPARE(d.focus(), hang);
        d.key(Qt::Key_End);
        d.typeKeys(QStringLiteral("5"));
        QCOMPARE(hang->text(), before + QLatin1Char('5'));
    }
};

int main(int argc, char** argv) {
    return kvx::test::runOnWorkArea<TestEditorFocus>(WorkArea, argc, argv);
}

#include "test_editor_focus.moc"
