#pragma once
// The start window: shown first, it brings up the main window when its timer first ticks
// and then closes itself.

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;

namespace kvx {

class Splash : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 2000;

    // showMainWindow creates, loads and shows the main window.
    explicit Splash(std::function<void()> showMainWindow, int intervalMs = DefaultIntervalMs);

    void Form_Load();
    void Timer1_Timer();

    QTimer Timer1;
    QLabel* picLogo = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblPlatform = nullptr;
    QLabel* lblCompanyProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblCopyright = nullptr;

private:
    std::function<void()> showMainWindow_;
};

} // namespace kvx
