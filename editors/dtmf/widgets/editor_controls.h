#pragma once
// Small pieces the macro, DTMF, alarm and analog windows share.

#include <QWidget>
#include <functional>

class QLineEdit;

namespace kvx {

// A text box sized for `digits` characters.
QLineEdit* numberBox(QWidget* parent, int digits = 7);

// "The focus entered this box" for windows whose boxes react to being entered. The handler
// runs once the move has settled: after the check of the field that was left, and only when
// the focus is still in the box (a refused field takes it back first).
void onFocusEntered(QWidget* window, std::function<void(QWidget* entered)> handler);

} // namespace kvx
