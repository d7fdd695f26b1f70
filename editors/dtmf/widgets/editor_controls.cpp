#include "editors/dtmf/widgets/editor_controls.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace kvx {

QLineEdit* numberBox(QWidget* parent, int digits) {
    auto* box = new QLineEdit(parent);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) +
                         12);
    return box;
}

void onFocusEntered(QWidget* window, std::function<void(QWidget* entered)> handler) {
    // Connected after the editor base's own focus watch, so this queued call comes after the
    // check it queues for the field being left.
    QObject::connect(qApp, &QApplication::focusChanged, window,
                     [window, handler = std::move(handler)](QWidget*, QWidget* now) {
                         if (!now || !window->isAncestorOf(now)) return;
                         QPointer<QWidget> entered(now);
                         QMetaObject::invokeMethod(
                             window,
                             [entered, handler] {
                                 if (entered && entered->hasFocus()) handler(entered);
                             },
                             Qt::QueuedConnection);
                     });
}

} // namespace kvx
