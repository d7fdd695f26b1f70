#pragma once
// The Timers editor: per-port timers, tail messages and their message macros, and the
// controller-wide aux, fan, transmit-delay and general timers. Everything but the few
// departures below is the field table.

#include "editors/common/editor_logic.h"

namespace kvx {

class TimersLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit TimersLogic(QObject* parent = nullptr);

    // Pending-edit codes of the hang timer boxes, and of the TOT reset timer box (any code no
    // other field uses).
    static constexpr int HangTimer1Code = 100;
    static constexpr int HangTimer2Code = 200;
    static constexpr int HangTimer3Code = 300;
    static constexpr int TOTResetTimerCode = 17;

    // The port of the last port tab selected (1 after loading; the Global tab keeps it).
    int CurrentPort = 1;
    // Tab 0..2 is a port; 3 is Global.
    void SSTab1_Click(int tab);

protected:
    bool storesChange(const Field& field, int element) const override;
    // Apply also checks every port's speech timer against its working pending ID timer,
    // since a pending ID timer lowered after the speech timer was accepted is not caught by
    // the speech timer's own Validate.
    bool checkBeforeApply() override;

private:
    int speechTimer_ = -1;
    int tailCounter_ = -1;
    int tailMessage_ = -1;
    int inactiveTimer_ = -1;
};

} // namespace kvx
