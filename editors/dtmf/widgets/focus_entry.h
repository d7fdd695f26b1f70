#pragma once
// "The focus entered this box" for editor windows whose boxes react to being entered. The
// handler runs once the move has settled: after the check of the field that was left, and
// only when the focus is still in the box (a refused field takes it back first).

#include <QWidget>
#include <functional>

namespace kvx {

void onFocusEntered(QWidget* window, std::function<void(QWidget* entered)> handler);

} // namespace kvx
