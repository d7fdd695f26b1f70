#pragma once
// What a user does to an editor's controls, through the real widgets, and how a control's
// colour is read back. Shared by the special codes, scheduler, port switch and access-code
// window tests.

#include "model/settings_model.h"
#include "shell/widgets/editor_factory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <memory>

namespace kvx::test {

// A red control, or a frame whose caption is red.
inline bool isRed(const QWidget* w) {
    const QColor red(255, 0, 0);
    const QPalette& p = w->palette();
    return p.color(QPalette::Text) == red || p.color(QPalette::WindowText) == red ||
           p.color(QPalette::ButtonText) == red ||
           w->styleSheet().contains(QLatin1String("rgb(255, 0, 0)"));
}

// A click on a check box or option button where its indicator is (its middle may lie beyond
// its caption, where a click does nothing).
inline void tick(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// Picks an entry of a drop-down list with the keyboard.
inline bool choose(QComboBox* combo, const QString& text) {
    const int target = combo->findText(text);
    if (target < 0) return false;
    QTest::mouseClick(combo, Qt::LeftButton);
    combo->hidePopup();
    while (combo->currentIndex() < target) QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > target) QTest::keyClick(combo, Qt::Key_Up);
    return true;
}

// Clicks into the box, selects everything and types over it.
inline void type(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

// The editor's window as the main window makes it, shown and active.
inline std::unique_ptr<EditorWindow> openEditor(EditorId id) {
    std::unique_ptr<EditorWindow> window(createEditorWindow(id));
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) qWarning("the editor did not become active");
    return window;
}

// A control of a window by its name; the test stops when there is none.
template <class W = QWidget> W* control(const QWidget* window, const QString& name) {
    W* found = window->findChild<W*>(name);
    if (!found) qFatal("no control %s", qPrintable(name));
    return found;
}

// How many upload change flags are set.
inline int changeFlagsSet() {
    const ChangeFlags& flags = M;
    unsigned char bytes[sizeof(ChangeFlags)];
    std::memcpy(bytes, &flags, sizeof bytes);
    int n = 0;
    for (unsigned char b : bytes) n += b;
    return n;
}

} // namespace kvx::test
