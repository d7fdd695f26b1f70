#pragma once
// The Timers editor: per-port timers, tail messages and their message macros, and the
// controller-wide aux, fan, transmit-delay and general timers. Everything but the few
// departures below is the field table.

#include "editors/common/editor_logic.h"

namespace kvx {

// The Timers editor's field and control names (see ControlName).
namespace TimersNames {
KVX_NAME(TextName, HangTimer1);
KVX_NAME(TextName, HangTimer2);
KVX_NAME(TextName, HangTimer3);
KVX_NAME(TextName, TimeOutTimer);
KVX_NAME(ComboName, TOTResetSet);
KVX_NAME(TextName, TOTResetTimerSet);
KVX_NAME(TextName, IIDTimer);
KVX_NAME(TextName, PIDTimer);
KVX_NAME(TextName, InactiveTimer);
KVX_NAME(ComboName, InActivityMacroSet);
KVX_NAME(TextName, DTMFTimer);
KVX_NAME(TextName, CTCSSTimer);
KVX_NAME(TextName, KerchunkTimer);
KVX_NAME(TextName, KerchunkTimeoutSet);
KVX_NAME(TextName, IDSpeakTimer);
KVX_NAME(TextName, AnnounceTimer);
KVX_NAME(TextName, TailCounterSet);
KVX_NAME(ComboName, TailMessageNumSet);
KVX_NAME(ComboName, MessageNumSet);
KVX_NAME(TextName, AuxTimer);
KVX_NAME(TextName, GeneralTimerSet);
KVX_NAME(ComboName, GeneralTimerMacroSet);
KVX_NAME(TextName, FanTimer);
KVX_NAME(CheckName, FanSelect);
KVX_NAME(TextName, XmtDelaySet);
KVX_NAME(CheckName, TimeoutLinkSet);
KVX_NAME(ControlName, TailCounterLabel);
KVX_NAME(ControlName, TailTimerLabel);
} // namespace TimersNames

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
