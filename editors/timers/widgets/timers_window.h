#pragma once
// The Timers window: tabs "Port 1" to "Port 3" with one set of per-port controls each, a
// "Global" tab, and Apply / Cancel Changes acting on all of them.

#include "editors/common/widgets/editor_window.h"
#include "editors/timers/timers_logic.h"

class QTabWidget;

namespace kvx {

class TimersWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit TimersWindow(QWidget* parent = nullptr);

    TimersLogic& timers() const { return static_cast<TimersLogic&>(logic()); }
    QTabWidget* SSTab1() const { return tabs_; }

protected:
    void fillLists() override;

private:
    QWidget* makePortPage(int port);
    QWidget* makeGlobalPage();

    QTabWidget* tabs_ = nullptr;
};

} // namespace kvx
