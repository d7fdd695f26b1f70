#pragma once
// The Timers editor: per-port timers, tail messages and their message macros, and the
// controller-wide aux, fan, transmit-delay and general timers. Everything but the few
// departures below is the field table.

#include "editors/common/editor_logic.h"

namespace kvx {

// The Timers editor's field and control names (see ControlName).
#define KVX_TIMERS_NAMES(X)                                                                        \
    X(TextName, HangTimer1)                                                                        \
    X(TextName, HangTimer2)                                                                        \
    X(TextName, HangTimer3)                                                                        \
    X(TextName, TimeOutTimer)                                                                      \
    X(ComboName, TOTResetSet)                                                                      \
    X(TextName, TOTResetTimerSet)                                                                  \
    X(TextName, IIDTimer)                                                                          \
    X(TextName, PIDTimer)                                                                          \
    X(TextName, InactiveTimer)                                                                     \
    X(ComboName, InActivityMacroSet)                                                               \
    X(TextName, DTMFTimer)                                                                         \
    X(TextName, CTCSSTimer)                                                                        \
    X(TextName, KerchunkTimer)                                                                     \
    X(TextName, KerchunkTimeoutSet)                                                                \
    X(TextName, IDSpeakTimer)                                                                      \
    X(TextName, AnnounceTimer)                                                                     \
    X(TextName, TailCounterSet)                                                                    \
    X(ComboName, TailMessageNumSet)                                                                \
    X(ComboName, MessageNumSet)                                                                    \
    X(TextName, AuxTimer)                                                                          \
    X(TextName, GeneralTimerSet)                                                                   \
    X(ComboName, GeneralTimerMacroSet)                                                             \
    X(TextName, FanTimer)                                                                          \
    X(CheckName, FanSelect)                                                                        \
    X(TextName, XmtDelaySet)                                                                       \
    X(CheckName, TimeoutLinkSet)                                                                   \
    X(ControlName, TailCounterLabel)                                                               \
    X(ControlName, TailTimerLabel)
namespace TimersNames {
KVX_DECLARE_NAMES(KVX_TIMERS_NAMES)
} // namespace TimersNames

class TimersLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit TimersLogic(QObject* parent = nullptr);

    // Pending-edit codes of the text boxes: the hang timer boxes' 100, 200 and 300, the TOT
    // reset timer box any code no other field uses.
    static constexpr int TimeOutTimerCode = 2;
    static constexpr int IIDTimerCode = 3;
    static constexpr int PIDTimerCode = 4;
    static constexpr int InactiveTimerCode = 5;
    static constexpr int DTMFTimerCode = 6;
    static constexpr int CTCSSTimerCode = 7;
    static constexpr int KerchunkTimerCode = 8;
    static constexpr int KerchunkTimeoutCode = 9;
    static constexpr int IDSpeakTimerCode = 10;
    static constexpr int AnnounceTimerCode = 11;
    static constexpr int AuxTimerCode = 12;
    static constexpr int FanTimerCode = 13;
    static constexpr int XmtDelayCode = 14;
    static constexpr int GeneralTimerCode = 15;
    static constexpr int TailCounterCode = 16;
    static constexpr int TOTResetTimerCode = 17;
    static constexpr int HangTimer1Code = 100;
    static constexpr int HangTimer2Code = 200;
    static constexpr int HangTimer3Code = 300;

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
