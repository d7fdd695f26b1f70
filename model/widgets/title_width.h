#pragma once
// Room for a top-level window's whole title.

#include <QString>

class QWidget;

namespace kvx {

// The least width at which a window manager shows `title` whole in the title bar of `window`:
// the title drawn bold beside the bar's icon and buttons. Never more than 1000 pixels.
int TitleWidth(const QWidget& window, const QString& title);

} // namespace kvx
