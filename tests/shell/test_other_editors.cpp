// While the editor in front holds an unapplied edit, no other editor acts: a press, double-click
// or wheel turn anywhere on it (a control, its title bar), or the mnemonic of one of its
// controls, is only an attempt to leave the one in front: one guard question, the editor in
// front back as it was (its edit, the focus where it was, a box's text selected), the other
// editor's values and windows untouched, no dialog opened. And wherever the program places the
// focus in a box, the box's text is selected, so the first key replaces it.
//
// Driven as in test_editor_focus: every input goes to the main window as the window system
// delivers it, on a 1280 x 800 work area, with no window manager.

#include "editors/portswitches/widgets/portswitches_window.h"
#include "model/key_registry.h"
#include "tests/shell/frame_driver.h"
#include "tests/shell/work_area_screen.h"
#include "tests/support/no_window_manager.h"

#include <QCheckBox>
#include <QDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>

using namespace kvx;
using kvx::test::Frame;

namespace {

// The edit the editor in front holds.
struct FrontEdit {
    int tab;
    QString box;  // typed into; empty: a click on the editor's first check box
    int control;  //
    QString text; //
    QString guardTitle;
};

const FrontEdit Fronts[] = {
    {0, QStringLiteral("HangTimer1"), 1, QStringLiteral("201"),
     QStringLiteral("Unapplied Timer Changes")},
    {9, QStringLiteral("PreAccessSet"), 0, QStringLiteral("123"),
     QStringLiteral("Unapplied Special Codes/Autopatch Changes")},
    {10, QString(), 0, QString(), QStringLiteral("Unapplied Port Switch Changes")},
};

// Every value of the model with its change flags, DataSaved and the pending-edit words.
QStringList modelState() {
    QStringList s;
    for (const DatabaseKey& k : DatabaseKeys()) {
        if (!k.text) continue;
        for (int i = 1; i <= k.dimension; ++i) {
            s << k.value(i);
            if (k.hasChangeFlag()) s << QString::number(k.flag(i));
        }
    }
    s << QString::number(M.DataSaved);
    for (const EditorInfo& e : Editors()) s << QString::number(PendingEditWord(e.id));
    return s;
}

// What a window shows: texts, choices, ticks, list selections, pages, and where it stands.
QStringList windowState(const QMdiSubWindow* sub) {
    QStringList s{QString::number(sub->windowState()), QString::number(sub->geometry().width())};
    for (const QWidget* c : sub->findChildren<QWidget*>()) {
        if (const auto* e = qobject_cast<const QLineEdit*>(c))
            s << e->text();
        else if (const auto* b = qobject_cast<const QComboBox*>(c))
            s << QString::number(b->currentIndex());
        else if (const auto* k = qobject_cast<const QAbstractButton*>(c))
            s << QString::number(k->isChecked());
        else if (const auto* l = qobject_cast<const QListWidget*>(c))
            s << QStringLiteral("%1/%2/%3")
                     .arg(l->currentRow())
                     .arg(l->count())
                     .arg(l->selectedItems().size());
        else if (const auto* t = qobject_cast<const QTabWidget*>(c))
            s << QString::number(t->currentIndex());
    }
    return s;
}

template <class W> QList<QWidget*> enabled(const QWidget* window) {
    QList<QWidget*> list;
    for (W* w : window->findChildren<W*>())
        if (w->isEnabled()) list << w;
    return list;
}

// Dialogs shown while it lives, each closed again at once.
class DialogWatch final : public QObject {
public:
    DialogWatch() { qApp->installEventFilter(this); }
    ~DialogWatch() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(object);
        if (dialog && event->type() == QEvent::Show) {
            shown << dialog->windowTitle();
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

// The editor in front holds its edit and is made small in the lower right corner of the
// frame; the other editor lies uncovered beneath it.
struct Reaching {
    Frame d;
    const FrontEdit& front;
    int other;
    QWidget* focus = nullptr; // where the focus is in the editor in front
    QString focusText;

    Reaching(const FrontEdit& f, int otherTab) : front(f), other(otherTab) {
        d.clickStrip(front.tab);
        EditorWindow* e = d.editor(front.tab);
        if (front.box.isEmpty()) {
            focus = e->findChild<QCheckBox*>();
            d.click(focus);
        } else {
            auto* box = qobject_cast<QLineEdit*>(e->control(front.box, front.control));
            d.type(box, front.text);
            focus = box;
            focusText = box->text();
        }
        QMdiSubWindow* sub = d.main->editorWindow(front.tab);
        const QRect area = d.main->mdiArea()->viewport()->rect();
        sub->setGeometry(area.right() - 240, area.bottom() - 100, 240, 100);
        d.main->editorWindow(other)->raise();
        sub->raise();
        d.settle();
    }

    // The point of `w` where a click reaches it, if no other window covers it there.
    std::optional<QPoint> uncovered(QWidget* w) const {
        if (!w->isVisible()) return std::nullopt;
        const QPoint p = d.at(w);
        QWidget* hit = d.main->childAt(p);
        if (hit && (hit == w || w->isAncestorOf(hit))) return p;
        return std::nullopt;
    }

    // One reach for the other editor, named `what`: one question, and nothing else changed.
    void expectRefused(const QString& what, const std::function<void()>& reach) {
        const QStringList model = modelState();
        QMdiSubWindow* sub = d.main->editorWindow(other);
        const QStringList shown = windowState(sub);
        const int word = PendingEditWord(d.editor(front.tab)->id());
        DialogWatch dialogs;
        d.f.ui.boxes.clear();
        reach();
        for (int i = 0; i < 3; ++i) d.settle();
        const QByteArray at = what.toUtf8();
        QVERIFY2(d.f.ui.titles() == QStringList{front.guardTitle},
                 at + ": " + d.f.ui.titles().join(QStringLiteral(", ")).toUtf8());
        QVERIFY2(dialogs.shown.isEmpty(), at + ": " + dialogs.shown.join(", ").toUtf8());
        QVERIFY2(d.f.modals.isEmpty(), at);
        QVERIFY2(modelState() == model, at + ": the model changed");
        QVERIFY2(windowState(sub) == shown, at + ": the other window changed");
        QVERIFY2(d.strip() == front.tab && d.main->logic().CurrentTab == front.tab, at);
        QVERIFY2(d.main->mdiArea()->activeSubWindow() == d.main->editorWindow(front.tab), at);
        QVERIFY2(PendingEditWord(d.editor(front.tab)->id()) == word, at);
        QVERIFY2(d.focus() == focus, at + ": the focus left the editor in front");
        if (auto* box = qobject_cast<QLineEdit*>(focus)) {
            QVERIFY2(box->text() == focusText, at);
            QVERIFY2(box->selectedText() == focusText, at + ": the text is not selected");
        }
    }
};

} // namespace

class TestOtherEditors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false); }

    // Every editor behind Timers (201 typed in Hang #1), Special Codes (123 typed as its
    // pre-access code) and Port Switches (a switch clicked): every button of it clicked, its
    // boxes, lists, choice boxes and pages clicked, its lists double-clicked, its choice boxes
    // turned by the wheel, text from another program dropped onto a box of it, the question's
    // box double-clicked where it covers a button of it (the second click lands on the button),
    // its buttons' mnemonics typed, its title bar clicked and double-clicked.
    void nothingBehindTheEditorInFrontActs_data() {
        QTest::addColumn<int>("front");
        QTest::addColumn<int>("other");
        for (int f = 0; f < int(std::size(Fronts)); ++f)
            for (int other = 0; other < TabCount; ++other)
                if (other != Fronts[f].tab)
                    QTest::addRow("%s behind %s", editorTab(other).editor,
                                  editorTab(Fronts[f].tab).editor)
                        << f << other;
    }
    void nothingBehindTheEditorInFrontActs() {
        QFETCH(int, front);
        QFETCH(int, other);
        Reaching r(Fronts[front], other);
        Frame& d = r.d;
        test::NoWindowManagerUi noManager(d.f.ui);
        EditorWindow* e = d.editor(other);
        int reaches = 0;
        const auto tryEach = [&](const char* kind, const QList<QWidget*>& widgets, int most,
                                 const std::function<void(QWidget*, QPoint)>& reach) {
            int n = 0;
            for (QWidget* w : widgets) {
                const auto p = r.uncovered(w);
                if (!p || n == most) continue;
                ++n;
                ++reaches;
                r.expectRefused(QStringLiteral("%1 %2").arg(QLatin1String(kind), w->objectName()),
                                [&] { reach(w, *p); });
                if (QTest::currentTestFailed()) return;
            }
        };
        const auto click = [&](QWidget*, QPoint p) { d.clickAt(p); };

        tryEach("button", enabled<QPushButton>(e), 99, click);
        tryEach("switch", enabled<QAbstractButton>(e), 3, click);
        tryEach("box", enabled<QLineEdit>(e), 3, click);
        tryEach("choice", enabled<QComboBox>(e), 2, click);
        tryEach("wheel", enabled<QComboBox>(e), 2, [&](QWidget* w, QPoint) { d.wheel(w, -1); });
        tryEach("page", enabled<QTabBar>(e), 1, [&](QWidget* w, QPoint) {
            auto* tabs = static_cast<QTabBar*>(w);
            d.clickAt(d.at(tabs, tabs->tabRect(tabs->count() - 1).center()));
        });
        QList<QWidget*> lists;
        for (QListWidget* l : e->findChildren<QListWidget*>())
            if (l->count() > 0) lists << l->viewport();
        const auto firstEntry = [](QWidget* viewport) {
            auto* list = static_cast<QListWidget*>(viewport->parentWidget());
            return list->visualItemRect(list->item(0)).center();
        };
        tryEach("list entry", lists, 2,
                [&](QWidget* w, QPoint) { d.clickAt(d.at(w, firstEntry(w))); });
        tryEach("list entry, double-click", lists, 2,
                [&](QWidget* w, QPoint) { d.doubleClickAt(d.at(w, firstEntry(w))); });
        tryEach("drop", enabled<QLineEdit>(e), 1, [&](QWidget*, QPoint p) {
            // Neither taken nor answered as a move, which would delete the text at its source.
            QVERIFY(d.dropAt(p, QStringLiteral("NO77NE")) != Qt::MoveAction);
        });
        tryEach("its box double-clicked over it", enabled<QAbstractButton>(e), 1,
                [&](QWidget*, QPoint p) { d.clickThenDoubleClickItsBox(p); });

        // The mnemonics of its buttons that neither the editor in front nor the main window's
        // menu bar has ("&DTMF Test Pad" takes Alt+D).
        QSet<int> ownKeys;
        for (QAbstractButton* b : d.editor(r.front.tab)->findChildren<QAbstractButton*>())
            ownKeys << QKeySequence::mnemonic(b->text())[0].key();
        for (QAction* a : d.main->menuBar()->actions())
            ownKeys << QKeySequence::mnemonic(a->text())[0].key();
        for (QAbstractButton* b : e->findChildren<QAbstractButton*>()) {
            const QKeySequence m = QKeySequence::mnemonic(b->text());
            if (m.isEmpty() || ownKeys.contains(m[0].key()) || !b->isVisible() || !b->isEnabled())
                continue;
            ownKeys << m[0].key();
            ++reaches;
            r.expectRefused(m.toString(), [&] { d.key(m[0].key(), Qt::AltModifier); });
            if (QTest::currentTestFailed()) return;
        }

        const QPoint title = d.titleBar(other, QStyle::SC_TitleBarLabel);
        QVERIFY(d.main->childAt(title) == d.main->editorWindow(other));
        r.expectRefused(QStringLiteral("title bar"), [&] { d.clickAt(title); });
        r.expectRefused(QStringLiteral("title bar, double-click"), [&] { d.doubleClickAt(title); });
        QVERIFY(reaches >= 2);

        // Once the edit is applied, a click on the other editor brings it forward.
        d.editor(r.front.tab)->Apply_Click();
        d.f.ui.boxes.clear();
        d.clickAt(title);
        for (int i = 0; i < 3; ++i) d.settle();
        QCOMPARE(d.f.ui.titles(), QStringList());
        QCOMPARE(d.strip(), other);
        QCOMPARE(d.main->mdiArea()->activeSubWindow(), d.main->editorWindow(other));
    }

    // With nothing unapplied in front, text dropped from another program onto a box of an
    // editor behind brings that editor forward, as a click into the box would, and lands there:
    // the edit is the one in front's, and going back asks about it.
    void aDropBringsTheEditorBehindForward() {
        Frame d;
        test::NoWindowManagerUi noManager(d.f.ui);
        QMdiSubWindow* timers = d.main->editorWindow(0);
        const QRect area = d.main->mdiArea()->viewport()->rect();
        timers->setGeometry(area.right() - 240, area.bottom() - 100, 240, 100);
        d.main->editorWindow(9)->raise();
        timers->raise();
        d.settle();
        auto* pre = qobject_cast<QLineEdit*>(d.editor(9)->control(QStringLiteral("PreAccessSet")));
        const QPoint p = d.at(pre);
        QVERIFY(d.main->childAt(p) == pre || pre->isAncestorOf(d.main->childAt(p)));
        QCOMPARE(d.strip(), 0);
        // The program the text comes from is the active one.
        QWidget source;
        source.show();
        source.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&source));

        QVERIFY(d.dropAt(p, QStringLiteral("77")) != Qt::IgnoreAction);
        for (int i = 0; i < 3; ++i) d.settle();
        QVERIFY(QTest::qWaitForWindowActive(d.main));
        QCOMPARE(d.f.ui.titles(), QStringList());
        QCOMPARE(d.strip(), 9);
        QCOMPARE(d.main->logic().CurrentTab, 9);
        QCOMPARE(d.main->mdiArea()->activeSubWindow(), d.main->editorWindow(9));
        const QString dropped = pre->text();
        QVERIFY2(dropped.contains(QStringLiteral("77")), qPrintable(dropped));
        QCOMPARE(d.focus(), pre);
        QVERIFY(M.SpecialCodesPendingEdit != -1);
        QCOMPARE(M.TimersPendingEdit, -1);

        // Its value is too long, and is checked when the box is left: the guard's question
        // alone, and the focus back where the drop put it.
        d.clickStrip(0);
        for (int i = 0; i < 3; ++i) d.settle();
        QCOMPARE(d.f.ui.titles(), QStringList{"Unapplied Special Codes/Autopatch Changes"});
        QCOMPARE(d.strip(), 9);
        QCOMPARE(d.focus(), pre);
        QCOMPARE(pre->text(), dropped);
        QCOMPARE(M.TimersPendingEdit, -1);
    }

    // A minimised editor holding an edit: with Timers minimised and 201 in Hang #1, a toll entry
    // of Special Codes clicked, then (Timers minimised again) its Delete button: one question
    // each, the entry still there, and Special Codes never holds an edit.
    void aMinimisedEditKeepsTheOthersStill() {
        Frame d;
        test::NoWindowManagerUi noManager(d.f.ui);
        d.clickStrip(9);
        EditorWindow* special = d.editor(9);
        auto* tolls = special->findChild<QListWidget*>(QStringLiteral("TollRestrictList"));
        QVERIFY(tolls);
        d.type(qobject_cast<QLineEdit*>(special->control(QStringLiteral("TollRestrictSet"))),
               QStringLiteral("1900"));
        d.click(special->findChild<QPushButton*>(QStringLiteral("TollAdd")));
        special->Apply_Click();
        QVERIFY(tolls->count() > 0);
        QCOMPARE(M.SpecialCodesPendingEdit, -1);
        d.clickStrip(0);
        d.f.ui.boxes.clear();
        auto* hang =
            qobject_cast<QLineEdit*>(d.editor(0)->control(QStringLiteral("HangTimer1"), 1));
        d.type(hang, QStringLiteral("201"));
        d.main->editorWindow(9)->move(300, 120);
        d.main->editorWindow(9)->raise();
        d.main->editorWindow(0)->raise();
        auto* del = d.editor(9)->findChild<QPushButton*>(QStringLiteral("TollDelete"));
        QVERIFY(del);
        const int entries = tolls->count();
        for (QWidget* target :
             {static_cast<QWidget*>(tolls->viewport()), static_cast<QWidget*>(del)}) {
            d.clickTitleButton(0, QStyle::SC_TitleBarMinButton);
            QVERIFY(d.main->editorWindow(0)->isMinimized());
            d.f.ui.boxes.clear();
            const QPoint p = target == del
                                 ? d.at(del)
                                 : d.at(target, tolls->visualItemRect(tolls->item(0)).center());
            d.clickAt(p);
            for (int i = 0; i < 3; ++i) d.settle();
            QCOMPARE(d.f.ui.titles(), QStringList{"Unapplied Timer Changes"});
            QVERIFY(!d.main->editorWindow(0)->isMinimized());
            QCOMPARE(d.focus(), hang);
            QCOMPARE(hang->selectedText(), QStringLiteral("201"));
        }
        QCOMPARE(tolls->count(), entries);
        QCOMPARE(M.SpecialCodesPendingEdit, -1);
    }

    // Wherever the program places the focus in a box it selects the box's text: the first key
    // replaces it. A click into a box places the caret where it was clicked instead.
    void theProgramsFocusSelectsTheText_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("editor"); // where the focus is then
        QTest::addColumn<bool>("selected");
        QTest::newRow("after the load") << "load"
                                        << "Timers" << true;
        QTest::newRow("back by the strip") << "strip"
                                           << "Timers" << true;
        QTest::newRow("the strip's current tab") << "current tab"
                                                 << "Timers" << true;
        QTest::newRow("Ctrl+Tab") << "Ctrl+Tab"
                                  << "" << true;
        QTest::newRow("its title bar") << "title bar"
                                       << "Macros" << true;
        QTest::newRow("restored by its title bar") << "restored"
                                                   << "Timers" << true;
        QTest::newRow("the window list") << "window list"
                                         << "Macros" << true;
        QTest::newRow("after the guard's box") << "guard"
                                               << "Timers" << true;
        QTest::newRow("a click into another editor's box") << "click"
                                                           << "SpecialCodes" << false;
    }
    void theProgramsFocusSelectsTheText() {
        QFETCH(QString, way);
        QFETCH(QString, editor);
        QFETCH(bool, selected);
        Frame d;
        test::NoWindowManagerUi noManager(d.f.ui);
        auto* hang =
            qobject_cast<QLineEdit*>(d.editor(0)->control(QStringLiteral("HangTimer1"), 1));
        const QString stored = hang->text();
        QMdiSubWindow* timers = d.main->editorWindow(0);
        const QRect area = d.main->mdiArea()->viewport()->rect();
        if (way != QLatin1String("load")) {
            // The user was in Hang #1, its caret at the end.
            d.click(hang);
            d.key(Qt::Key_End);
            QVERIFY(!hang->hasSelectedText());
        }
        if (way == QLatin1String("strip")) {
            d.clickStrip(2);
            d.clickStrip(0);
        } else if (way == QLatin1String("current tab")) {
            d.clickStrip(0);
        } else if (way == QLatin1String("Ctrl+Tab")) {
            d.clickStrip(9); // no pages: Ctrl+Tab goes on to the next editor
            QTest::keyPress(d.main->windowHandle(), Qt::Key_Control);
            QTest::keyClick(d.main->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
            QTest::keyRelease(d.main->windowHandle(), Qt::Key_Control);
            for (int i = 0; i < 3; ++i) d.settle();
            QVERIFY(d.front() != QStringLiteral("SpecialCodes"));
        } else if (way == QLatin1String("title bar")) {
            timers->setGeometry(area.right() - 240, area.bottom() - 100, 240, 100);
            d.main->editorWindow(2)->raise();
            d.clickAt(d.titleBar(2, QStyle::SC_TitleBarLabel));
        } else if (way == QLatin1String("restored")) {
            d.clickTitleButton(0, QStyle::SC_TitleBarMinButton);
            QVERIFY(timers->isMinimized());
            d.clickTitleButton(0, QStyle::SC_TitleBarNormalButton);
            QVERIFY(!timers->isMinimized());
        } else if (way == QLatin1String("window list")) {
            d.main->mdiArea()->setActiveSubWindow(d.main->editorWindow(2));
        } else if (way == QLatin1String("guard")) {
            d.typeKeys(QStringLiteral("1"));
            d.clickStrip(2);
            QCOMPARE(d.f.ui.titles(), QStringList{"Unapplied Timer Changes"});
        } else if (way == QLatin1String("click")) {
            timers->setGeometry(area.right() - 240, area.bottom() - 100, 240, 100);
            d.main->editorWindow(9)->raise();
            d.click(d.editor(9)->control(QStringLiteral("APTimeOutSet")));
        }
        for (int i = 0; i < 3; ++i) d.settle();
        if (editor.isEmpty()) editor = d.front();
        QCOMPARE(d.front(), editor);
        auto* box = qobject_cast<QLineEdit*>(d.focus());
        QVERIFY2(box, "the focus is in no box");
        QVERIFY(d.main->editorWindow(d.strip())->isAncestorOf(box));
        const QString text = box->text();
        QVERIFY(!text.isEmpty());
        if (way == QLatin1String("guard")) QCOMPARE(text, stored + QLatin1Char('1'));
        if (!selected) {
            QVERIFY(!box->hasSelectedText());
            return;
        }
        QCOMPARE(box->selectedText(), text);
        // The first key replaces the text (a "NONE STORED" memory is entered, then typed in).
        d.typeKeys(QStringLiteral("7"));
        QCOMPARE(box->text(), QStringLiteral("7"));
    }
};

int main(int argc, char** argv) {
    return kvx::test::runOnWorkArea<TestOtherEditors>(QSize(1280, 800), argc, argv);
}

#include "test_other_editors.moc"
