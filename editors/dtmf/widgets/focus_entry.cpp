#include "editors/dtmf/widgets/focus_entry.h"

#include <QApplication>
#include <QPointer>

namespace kvx {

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
