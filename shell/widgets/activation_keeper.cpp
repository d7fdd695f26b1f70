#include "shell/widgets/activation_keeper.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace kvx {

namespace {

// A window that takes the activation: not a menu, list drop-down or tip.
bool takesActivation(const QWidget* w) {
    if (!w || !w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

} // namespace

ActivationKeeper::ActivationKeeper(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

ActivationKeeper::~ActivationKeeper() {
    qApp->removeEventFilter(this);
}

bool ActivationKeeper::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::Hide)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!takesActivation(w)) return false;
    switch (type) {
    case QEvent::Show:
        before_.remove(w);
        break;
    case QEvent::WindowActivate:
        // The first activation since it was shown: what it took the activation from.
        if (!before_.contains(w) && active_ && active_ != w && active_->isVisible())
            before_.insert(w, active_);
        active_ = w;
        break;
    default: { // Hide
        const QPointer<QWidget> back = before_.take(w);
        if (active_ != w) break;
        active_ = back;
        if (back && back->isVisible() && !back->isMinimized()) back->activateWindow();
        break;
    }
    }
    return false;
}

} // namespace kvx
