#pragma once
// The Scheduler/Clock Configuration window: the setpoint on show with its day, month, week,
// start time and macro; the real-time clock's options and Set Clock; Apply and Cancel Changes
// acting on all twenty setpoints and the clock options together.

#include "editors/common/widgets/editor_window.h"
#include "editors/scheduler/scheduler_logic.h"

class QComboBox;

namespace kvx {

class SchedulerWindow final : public EditorWindow {
    Q_OBJECT
public:
    explicit SchedulerWindow(QWidget* parent = nullptr);

    SchedulerLogic& scheduler() const { return static_cast<SchedulerLogic&>(logic()); }
    // The "Set Clock" button; the same as SchedulerLogic::ClockSet_Click.
    void ClockSet_Click();

protected:
    void fillLists() override;

private:
    QWidget* makeSchedulerFrame();
    QWidget* makeClockFrame();

    QComboBox* setPointNumSet_ = nullptr;
};

} // namespace kvx
