#pragma once
// The small modeless window shown while a database is saved. It disables nothing.

#include "storage/save_wait.h"

#include <QWidget>

namespace kvx {

class PleaseWait : public QWidget, public SaveWaitWindow {
    Q_OBJECT
public:
    explicit PleaseWait(QWidget* parent = nullptr);
    void showWaiting() override;
    void hideWaiting() override;
};

// Creates the window for the main window and installs it for every save.
PleaseWait* InstallPleaseWait(QWidget* mainWindow);

} // namespace kvx
