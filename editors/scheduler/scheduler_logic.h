#pragma once
// The Scheduler editor: twenty setpoints shown one at a time, each running a macro at a chosen
// time on chosen days, and the real-time clock's options. Set Clock sets the controller's clock
// and calendar from the computer's at once, outside Apply; the main window's toolbar reaches
// the same operation.

#include "editors/common/editor_logic.h"

namespace kvx {

// The Scheduler editor's field and control names (see ControlName).
#define KVX_SCHEDULER_NAMES(X)                                                                     \
    X(ComboName, HoursSet)                                                                         \
    X(ComboName, MinutesSet)                                                                       \
    X(ComboName, DOWSet)                                                                           \
    X(ComboName, MonthToRunSet)                                                                    \
    X(ComboName, WeekSet)                                                                          \
    X(ComboName, MacroSet)                                                                         \
    X(CheckName, DOMEnable)                                                                        \
    X(CheckName, TwentyFourSet)                                                                    \
    X(CheckName, HoursSelect)                                                                      \
    X(CheckName, SayYearSet)                                                                       \
    X(TextName, ClockCorrectionSet)                                                                \
    X(ControlName, WOMLabel)
namespace SchedulerNames {
KVX_DECLARE_NAMES(KVX_SCHEDULER_NAMES)
} // namespace SchedulerNames

class SchedulerLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit SchedulerLogic(QObject* parent = nullptr);

    // Sets the controller's clock and calendar to the computer's date and time over the
    // configured link, and says so when every step succeeded. Uses nothing of the window:
    // the main window's Set Clock calls it without one. A second call while one runs (the
    // link waits yield to the event loop) is ignored.
    static void ClockSet_Click();
    static bool ClockSetRunning();

    // The setpoint on show (1 to 20), chosen with SetPointNumSet.
    int CurrentSetpoint = 1;
    // Shows another setpoint; an edit waiting for Apply keeps waiting, and choosing is none.
    void SetPointNumSet_Click(int setpoint);

    static constexpr int ClockCorrectionCode = 1;

protected:
    void loadWorkingCopy() override;
    void display() override;
    int elementOnShow(const Field& field) const override;
    bool validateElement(int f, int element) override;
    // A scheduler change flag that still waits for an upload keeps the database unsaved.
    void afterCopyBack() override;

private:
    static QList<Field> schedulerFields();
    // Each setpoint combo shows its entry and stores it again in its own form ("7" as "07"),
    // coloured by the highlight rule; a value with no entry leaves the combo as it was.
    void SetSetpointDisplay();

    int monthly_ = -1;
    int twentyFour_ = -1;
    int clockCorrection_ = -1;
};

} // namespace kvx
