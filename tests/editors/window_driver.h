#pragma once
// Drives an editor window through its real widgets as a user would: clicks that arrive from
// the window system, typing, leaving a field, and reading colours back.

#include "shell/widgets/editor_factory.h"
#include "tests/support/scripted_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace kvx::test {

struct WindowDriver {
    std::unique_ptr<EditorWindow> window;
    ScriptedUi ui;

    explicit WindowDriver(EditorId id) {
        window.reset(createEditorWindow(id));
        window->resize(1100, 760); // every tab and row in view
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get())) qWarning("window not active");
    }

    QLineEdit* box(const QString& name, int index = 0) const {
        return qobject_cast<QLineEdit*>(window->control(name, index));
    }
    QComboBox* combo(const QString& name, int index = 0) const {
        return qobject_cast<QComboBox*>(window->control(name, index));
    }
    template <class W = QWidget> W* child(const QString& name) const {
        return window->findChild<W*>(name);
    }

    // A red control, or a frame whose caption is red.
    static bool isRed(const QWidget* w) {
        return w->palette().color(QPalette::Text) == QColor(255, 0, 0) ||
               w->styleSheet().contains(QLatin1String("rgb(255, 0, 0)"));
    }
    // Every control black.
    bool allBlack() const {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (isRed(w)) return false;
        return true;
    }

    // A click as the window system delivers it: to the top-level window, which picks the
    // control and moves the focus; then whatever it queued has run. A list that drops down
    // is closed again, leaving the focus on it.
    void click(QWidget* w, QPoint at = {}) const {
        if (at.isNull()) at = w->rect().center();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), at));
        settle();
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->hidePopup();
            settle();
        }
    }
    void doubleClick(QWidget* w, QPoint at) const {
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window.get(), at));
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Clicks into the box, replaces its text by typing and stays there.
    void type(QLineEdit* b, const QString& text) const {
        click(b);
        b->selectAll();
        if (text.isEmpty())
            QTest::keyClick(b, Qt::Key_Backspace);
        else
            QTest::keyClicks(b, text);
    }
    // Types into the box and leaves it for `next`.
    void enter(QLineEdit* b, const QString& text, QWidget* next) const {
        type(b, text);
        click(next);
    }
    void clickTab(QTabWidget* tabs, int index) const {
        QTabBar* bar = tabs->tabBar();
        click(bar, bar->tabRect(index).center());
    }
    // Picks the entry with this text, as a user choosing it from the list; false when the
    // list could not be reached (the field being left was refused) or has no such entry.
    bool choose(QComboBox* c, const QString& text) const {
        click(c);
        const int i = c->findText(text);
        if (!c->hasFocus() || i < 0) return false;
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
        settle();
        return true;
    }
    // A wheel turn over the control, as the window system delivers it: to the top-level
    // window, which hands it to the control under the cursor (giving the focus where the
    // control's policy says so) and on to its parents while they leave it. Negative notches
    // turn towards the user: the next entry or page.
    void wheel(QWidget* w, int notches, QPoint at = {}) const {
        if (at.isNull()) at = w->rect().center();
        QWidget* top = window->window();
        const QPointF local = w->mapTo(top, at);
        QWheelEvent e(local, top->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(top->windowHandle(), &e); // sendEvent would take it for a program's own
        settle();
    }
    // A key typed on the keyboard: to the window, which gives it to the focus.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(window->windowHandle(), k, modifiers);
        settle();
    }
    QAbstractButton* button(const QString& name) const { return child<QAbstractButton>(name); }
    QWidget* focus() const { return QApplication::focusWidget(); }
};

} // namespace kvx::test
