#include "model/widgets/title_width.h"

#include <QFontMetrics>
#include <QWidget>

namespace kvx {

namespace {
// What a title bar takes besides the title: the icon and three buttons.
constexpr int TitleBarRoom = 150;
constexpr int Widest = 1000;
} // namespace

int TitleWidth(const QWidget& window, const QString& title) {
    QFont bold = window.font();
    bold.setBold(true);
    return qMin(QFontMetrics(bold).horizontalAdvance(title) + TitleBarRoom, Widest);
}

} // namespace kvx
