#pragma once
// Gives the activation back when a window that took it (a message box, a dialog) closes: to
// the window it took it from. A window manager does this for its transient windows; where
// none runs nothing would, and no window of the program would be active: keys would still
// reach the focus widget, but no caret or focus frame would show where they go.

#include <QHash>
#include <QObject>
#include <QPointer>

class QWidget;

namespace kvx {

class ActivationKeeper final : public QObject {
public:
    // Watches every window of the application while it lives.
    explicit ActivationKeeper(QObject* parent = nullptr);
    ~ActivationKeeper() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> active_; // the window activated last
    // For each window shown and then activated, the window that was active before it.
    QHash<const QWidget*, QPointer<QWidget>> before_;
};

} // namespace kvx
