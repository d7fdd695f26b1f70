#include "storage/widgets/please_wait.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kvx {

PleaseWait::PleaseWait(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("PleaseWait"));
    setWindowTitle(QStringLiteral("Saving Database"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Please wait while your database is saved"), this));
}

void PleaseWait::showWaiting() {
    show();
    raise();
    // A save never yields to the event loop, so the window paints itself now.
    repaint();
}

void PleaseWait::hideWaiting() {
    hide();
}

PleaseWait* InstallPleaseWait(QWidget* mainWindow) {
    auto* window = new PleaseWait(mainWindow);
    setSaveWaitWindow(window);
    QObject::connect(window, &QObject::destroyed, [] { setSaveWaitWindow(nullptr); });
    return window;
}

} // namespace kvx
