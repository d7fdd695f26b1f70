#pragma once
// The SpecialCodes editor: the user DTMF regenerate function, the autopatch with its autodial
// memories and toll-restriction blacklist, the DTMF pad test, pre-access and pre-command
// prefixes, the macro subset and a few selections. The access codes are changed in their own
// dialog (frmUnlock), apart from this window's Apply.
//
// Besides its field table the window has controls the table does not describe, handled here:
//   AutoDialSlotSet          -> AutoDialSlotSet_Click(slot) (the number box is a field)
//   cboMacroSubsetStart/End  -> cboMacroSubsetStart_Click(n) / cboMacroSubsetEnd_Click(n)
//   TollAdd, TollDelete      -> TollAdd_Click(text) / TollDelete_Click(row)
// and redraws them on extrasChanged(). The toll number box is an entry box of the table:
// checked when left, stored only by Add.

#include "editors/common/editor_logic.h"

namespace kvx {

// The SpecialCodes editor's field and control names (see ControlName).
#define KVX_SPECIAL_CODES_NAMES(X)                                                                 \
    X(TextName, DTMFRegenPrefixSet)                                                                \
    X(ComboName, DTMFPortSet)                                                                      \
    X(ComboName, DTMFSpeechSet)                                                                    \
    X(TextName, APPrefixSet)                                                                       \
    X(TextName, AnswerCodeSet)                                                                     \
    X(TextName, RingNumberSet)                                                                     \
    X(TextName, APTimeOutSet)                                                                      \
    X(ComboName, EnablePatchSet)                                                                   \
    X(CheckName, PatchMuteSet)                                                                     \
    X(TextName, AutoDialNumberSet)                                                                 \
    X(ValueName, TollRestrict)                                                                     \
    X(TextName, TollRestrictSet)                                                                   \
    X(TextName, DTMFTestPrefixSet)                                                                 \
    X(TextName, PreAccessSet)                                                                      \
    X(TextName, PreProgramSet)                                                                     \
    X(ValueName, MacroSubset)                                                                      \
    X(CheckName, MacroSubsetEnable)                                                                \
    X(OptionName, DTMF_Mute_Select_Frame)                                                          \
    X(OptionName, WindDirection_Select_Frame)                                                      \
    X(CheckName, DR1ModeSelect)
namespace SpecialCodesNames {
KVX_DECLARE_NAMES(KVX_SPECIAL_CODES_NAMES)
} // namespace SpecialCodesNames

class SpecialCodesLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit SpecialCodesLogic(QObject* parent = nullptr);

    // Pending-edit codes of the text boxes (the phone number box leaves the word at 0).
    enum Code {
        DTMFRegenPrefixCode = 4,
        APPrefixCode = 5,
        AnswerCodeCode = 6,
        RingNumberCode = 7,
        APTimeOutCode = 8,
        DTMFTestPrefixCode = 9,
        PreAccessCode = 10,
        PreProgramCode = 11,
        AutoDialNumberCode = 12,    // only while the Change runs
        TollRestrictEntryCode = 13, // never set: the box is an entry box
    };

    // Autodial memories: the slot whose number the box shows.
    int CurrentAutoDialSlot = 1;
    void AutoDialSlotSet_Click(int slot);

    // Macro subset: the two halves of the working MacroSubset, two digits each.
    QString MacroSubsetStart;
    QString MacroSubsetEnd;
    void cboMacroSubsetStart_Click(int macro);
    void cboMacroSubsetEnd_Click(int macro);
    bool macroSubsetStartRed() const { return startRed_; }
    bool macroSubsetEndRed() const { return endRed_; }

    // Toll restrictions as the list shows them: "007 | 1900" with its slot, in slot order after
    // each display, additions at the end.
    struct TollEntry {
        QString text;
        int slot = 0;
    };
    const QList<TollEntry>& tollEntries() const { return tollList_; }
    // Adds the box's text to the first free slot; true when it was taken (the box empties).
    bool TollAdd_Click(const QString& boxText);
    // Deletes the entry at this row of the list (-1: none selected).
    void TollDelete_Click(int row);
    bool frame2Red() const { return frame2Red_; }

    // The controls outside the field table that the editor sends the focus to.
    enum class Focus { TollRestrictSet, TollRestrictList, MacroSubsetStart };

Q_SIGNALS:
    // The controls outside the field table must be shown again.
    void extrasChanged();
    // A control outside the field table must get the focus.
    void focusOn(SpecialCodesLogic::Focus control);

protected:
    void loadWorkingCopy() override;
    void display() override;
    int elementOnShow(const Field& field) const override;
    void showElement(const Field& field, int slot) override;
    void changed(const Field& field, int element) override;
    // The toll number box: DTMF keys only, named by the slot Add would fill.
    bool validateElement(int f, int element) override;
    // Every changed toll number: DTMF keys only.
    bool checkBeforeApply() override;
    // The macro subset rule, with its own box.
    bool checkBeforeCopy() override;
    // AutopatchEdited, and DataSaved from the flags as they stand.
    void afterCopyBack() override;

private:
    static QList<Field> specialCodesFields();
    int fieldNamed(EditorName name) const;
    void joinMacroSubset();
    // The slot Add fills next; 0 when all are taken.
    int firstFreeTollSlot() const;

    int autoDial_ = -1;
    int tollRestrict_ = -1;
    int tollEntry_ = -1;
    int macroSubset_ = -1;
    int dtmfPort_ = -1;
    bool startRed_ = false;
    bool endRed_ = false;
    bool frame2Red_ = false;
    bool autopatchDiffers_ = false;
    QList<TollEntry> tollList_;
};

} // namespace kvx
