#pragma once
// The main window with the database open, driven as a user drives it: every click, key and
// wheel turn goes to the main window as the window system delivers it.

#include "editors/common/widgets/editor_window.h"
#include "tests/shell/main_window_fixture.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <optional>

namespace kvx::test {

// The main window with the database open, active.
struct Frame {
    MainWindowFixture f;
    KVXMain* main = nullptr;

    Frame() {
        f.startWithDatabase();
        main = f.window.get();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main)) qWarning("main window not active");
        settle();
    }

    static void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    QPoint at(const QWidget* w, QPoint where = {}) const {
        return w->mapTo(main, where.isNull() ? w->rect().center() : where);
    }
    void click(QWidget* w, QPoint where = {}) const {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, at(w, where));
        settle();
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->hidePopup();
            settle();
        }
    }
    void clickPage(QTabWidget* tabs, int index) const {
        click(tabs->tabBar(), tabs->tabBar()->tabRect(index).center());
    }
    void clickStrip(int tab) const {
        click(main->tabStrip(), main->tabStrip()->tabRect(tab).center());
    }
    void key(int k, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(main->windowHandle(), static_cast<Qt::Key>(k), modifiers);
        settle();
    }
    void typeKeys(const QString& text) const {
        for (const QChar c : text) QTest::keyClick(main->windowHandle(), c.toLatin1());
        settle();
    }
    // Clicks into the box and replaces its text by typing.
    void type(QLineEdit* box, const QString& text) const {
        click(box);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Delete);
        typeKeys(text);
    }
    // A turn of the wheel over the widget, a second after the one before (a turn of its own).
    void wheel(QWidget* w, int notches) const {
        static quint64 time = 0;
        const QPointF local = at(w);
        QWheelEvent e(local, main->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        e.setTimestamp(time += 1000);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(main->windowHandle(), &e);
        settle();
    }

    EditorWindow* editor(int tab) const {
        return qobject_cast<EditorWindow*>(main->editorWindow(tab)->widget());
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    int strip() const { return main->tabStrip()->currentIndex(); }
    QString front() const { return f.activeEditor(); }
    // A point of the editor's child window that no other window covers, in the work area.
    std::optional<QPoint> visiblePart(int tab) const {
        QMdiSubWindow* sub = main->editorWindow(tab);
        QWidget* area = main->mdiArea()->viewport();
        const QRect g = sub->geometry().intersected(area->rect());
        for (int y = g.bottom() - 4; y > g.top(); y -= 8)
            for (int x = g.right() - 4; x > g.left(); x -= 8) {
                QWidget* w = area->childAt(x, y);
                if (w && (w == sub || sub->isAncestorOf(w))) return area->mapTo(main, QPoint(x, y));
            }
        return std::nullopt;
    }
    void clickAt(QPoint p) const {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, p);
        settle();
    }
    void doubleClickAt(QPoint p) const {
        QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {}, p);
        settle();
    }
    // Text dragged from another program (which offers it to copy or move) over the main window
    // to `p` and let go there, as the window system delivers it. What that program hears: the
    // action the drop was taken with; else the last answer to the drag, which some programs
    // take for the drop's; else Qt::IgnoreAction.
    Qt::DropAction dropAt(QPoint p, const QString& text) const {
        QMimeData data;
        data.setText(text);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QWindow* window = main->windowHandle();
        QDragEnterEvent enter(p, offered, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window, &enter);
        QDragMoveEvent move(p, offered, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window, &move);
        settle();
        if (!move.isAccepted()) {
            // Nothing to take it there: the drag leaves without a drop.
            QDragLeaveEvent leave;
            QApplication::sendEvent(window, &leave);
            settle();
            return Qt::IgnoreAction;
        }
        QDropEvent drop(p, offered, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window, &drop);
        settle();
        return drop.isAccepted() ? drop.dropAction() : move.dropAction();
    }
    // A click at `p`, and a double-click on the box it brings up where the box covers `p`: the
    // double-click's first click closes the box, its second lands on the main window beneath.
    void clickThenDoubleClickItsBox(QPoint p) {
        const QPointF global = main->mapToGlobal(QPointF(p));
        int t = QTest::lastMouseTimestamp + 1000;
        const auto send = [&](QWindow* w, QEvent::Type type) {
            const bool press = type == QEvent::MouseButtonPress;
            qt_handleMouseEvent(w, w->mapFromGlobal(global), global,
                                press ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, type, {},
                                t++);
        };
        bool closed = false;
        f.ui.onBox = [&](const MessageBoxRequest&) {
            QWidget* box = QApplication::activeWindow();
            if (closed || !box || box == main) return;
            box->move((global - QPointF(box->rect().center())).toPoint());
            send(box->windowHandle(), QEvent::MouseButtonPress);
            send(box->windowHandle(), QEvent::MouseButtonRelease);
            closed = true;
        };
        clickAt(p);
        f.ui.onBox = nullptr;
        QVERIFY2(closed, "no box came up");
        send(main->windowHandle(), QEvent::MouseButtonPress);
        send(main->windowHandle(), QEvent::MouseButtonRelease);
        QTest::lastMouseTimestamp = t + QTest::mouseDoubleClickInterval;
        settle();
    }
    // A part of an editor's title bar: a button (minimise, maximise or restore) or its label.
    QPoint titleBar(int tab, QStyle::SubControl part) const {
        QMdiSubWindow* sub = main->editorWindow(tab);
        QStyleOptionTitleBar opt;
        opt.initFrom(sub);
        opt.titleBarFlags = sub->windowFlags();
        opt.titleBarState = static_cast<int>(sub->windowState());
        opt.subControls = QStyle::SC_All;
        opt.rect = QRect(0, 0, sub->width(),
                         sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
        return sub->mapTo(
            main, sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, part, sub).center());
    }
    void clickTitleButton(int tab, QStyle::SubControl button) const {
        const QPoint at = titleBar(tab, button);
        // From elsewhere, as a pointer comes: the title bar acts on the button it came over.
        QTest::mouseMove(main->windowHandle(), QPoint(1, 1));
        clickAt(at);
    }
    // A button of the controls a maximised editor puts at the end of the menu bar.
    void clickMenuBarControl(QStyle::SubControl button) const {
        QWidget* controls = main->menuBar()->cornerWidget(Qt::TopRightCorner);
        QVERIFY(controls && controls->isVisible());
        QStyleOptionComplex opt;
        opt.initFrom(controls);
        opt.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton;
        const QPoint at = controls->mapTo(
            main, controls->style()
                      ->subControlRect(QStyle::CC_MdiControls, &opt, button, controls)
                      .center());
        QTest::mouseMove(main->windowHandle(), QPoint(1, 1));
        clickAt(at);
    }
};

} // namespace kvx::test
