#pragma once
// The Macros editor: the controller's 90 macros (1-40 hold up to 15 functions, 41-90 up to
// 6), their codes, the ports each may run from (one macro on show), the receiver macros of
// each port (one port on show), and the erase of every macro in the controller.

#include "editors/common/editor_logic.h"

namespace kvx {

// The Macros editor's field and control names (see ControlName).
#define KVX_MACROS_NAMES(X)                                                                        \
    X(TextName, MacroSet)                                                                          \
    X(TextName, MacroCodeSet)                                                                      \
    X(TextName, ShortMacroSet)                                                                     \
    X(TextName, ShortMacroCodeSet)                                                                 \
    X(ComboName, PortToAllow)                                                                      \
    X(ComboName, RcvMacroActiveSet)                                                                \
    X(ComboName, RcvMacroInactiveSet)
namespace MacrosNames {
KVX_DECLARE_NAMES(KVX_MACROS_NAMES)
} // namespace MacrosNames

class MacrosLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit MacrosLogic(QObject* parent = nullptr);

    // Pending-edit codes of the text boxes.
    static constexpr int MacroCode = 1;
    static constexpr int MacroCodeCode = 2;
    static constexpr int ShortMacroCode = 3;
    static constexpr int ShortMacroCodeCode = 4;

    // Fields, in table order.
    enum : int {
        MacroSet,
        MacroCodeSet,
        ShortMacroSet, // element i is macro i + 40
        ShortMacroCodeSet,
        PortToAllow,
        RcvMacroActiveSet,
        RcvMacroInactiveSet,
    };

    int CurrentMacro = 1; // the macro whose port restriction is on show
    int CurrentPort = 1;  // the port whose receiver macros are on show
    // The macro or code box that last had the focus: the target of function-list insertion.
    bool FocusedShortMacro = false;
    int FocusedMacroIndex = 1;
    // Controller memory taken by the macro box last entered, changed or checked.
    int CharCounter = 0;

    // Choosing what to show is no edit.
    void MacroNum_Click(int macro);
    void RcvMacroPortSet_Click(int port);
    // A port restriction or receiver macro chosen: working copy and colour, but the
    // pending-edit word stays as it was.
    void choiceClick(int field, int value);
    // The focus entered a macro box (a box showing "NONE STORED" is emptied for typing) or a
    // code box of `field`, element i.
    void GotFocus(int field, int i);

    // Erases every macro and port restriction in the controller and in the model, and sets
    // every port's receiver macros to 90, over the serial link or by radio. False when the
    // user said No or the erase did not go through whole: then the model keeps its values,
    // and when the controller did hear the erase of its macros, every item of the group is
    // marked to be sent again (and the user is told so).
    bool Erase_Click();

Q_SIGNALS:
    void charCounterChanged();

protected:
    void display() override;
    int elementOnShow(const Field& field) const override;
    void changed(const Field& field, int element) override;
    void shownAnew(const Field& field, int element) override;
    bool validateElement(int f, int element) override;

private:
    void setCharCounter(const QString& macro);
    bool validateMacro(int f, int element);
    bool validateCode(int f, int element);
    // The link steps: how much of the erase the controller heard (serially: accepted).
    enum class EraseOutcome {
        Nothing, // not even the erase of the macros
        Partly,  // the erase of the macros, but not all that follows it
        Whole,
    };
    EraseOutcome EraseMacros_Serial();
    EraseOutcome EraseMacros_DTMF();
};

} // namespace kvx
