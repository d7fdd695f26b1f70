#pragma once
// The ID editor: for each port three voice IDs of vocabulary words, two CW IDs of CW
// characters, the CW speed and tones, speech and constant IDs, and an extra for each voice
// ID. Words and characters are typed or picked from the shared lists beside the port tabs.

#include "editors/common/editor_logic.h"

namespace kvx {

// The ID editor's field and control names (see ControlName).
#define KVX_ID_NAMES(X)                                                                            \
    X(TextName, VoiceID1Set)                                                                       \
    X(TextName, VoiceID2Set)                                                                       \
    X(TextName, VoiceID3Set)                                                                       \
    X(TextName, CWID1Set)                                                                          \
    X(TextName, CWID2Set)                                                                          \
    X(TextName, CWSpeedSet)                                                                        \
    X(TextName, CWTone1Set)                                                                        \
    X(TextName, CwTone2Set)                                                                        \
    X(ComboName, ID1ExtrasSet)                                                                     \
    X(ComboName, ID2ExtrasSet)                                                                     \
    X(ComboName, ID3ExtrasSet)                                                                     \
    X(CheckName, SpeechEnabled)                                                                    \
    X(CheckName, ConstantIDSet)                                                                    \
    X(ControlName, VocabList)                                                                      \
    X(ControlName, CwList)
namespace IDNames {
KVX_DECLARE_NAMES(KVX_ID_NAMES)
// The extras of IDs 1 to 3.
inline constexpr ComboName IDExtrasSet[] = {ID1ExtrasSet, ID2ExtrasSet, ID3ExtrasSet};
} // namespace IDNames

class IDLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit IDLogic(QObject* parent = nullptr);

    // Pending-edit codes of the text boxes: the ID boxes' codes run from IDBoxCode in the
    // order voice IDs 1 to 3, CW IDs 1 and 2.
    static constexpr int IDBoxCode = 1;
    static constexpr int CWSpeedCode = 6;
    static constexpr int CWTone1Code = 7;
    static constexpr int CWTone2Code = 8;

    // The port whose tab is in front.
    int CurrentPort = 1;
    // The ID box entered last: 1 to 3 for a voice ID, 1 or 2 for a CW ID; 0 before any.
    int FocusedIDBox = 0;
    // Word or character count of the ID box being edited, as the counter shows it.
    QString CharCounter;

    // Tab 0..2 is port 1..3.
    void SSTab1_Click(int tab);
    // Entering ID box `field` of port `port`: its list is shown and enabled, the other hidden.
    void GotFocus(int field, int port);
    // The ID box a pick from the vocabulary (or CW) list goes into, on the tab in front;
    // -1 when no box of that kind has been entered.
    int pickTarget(bool vocabulary) const;

    // Which list (and label, and counter label) shows: the vocabulary's or the CW list's.
    bool vocabularyShown() const { return vocabularyShown_; }
    bool isVoiceBox(int field) const;
    bool isCWBox(int field) const;

protected:
    void display() override;
    void changed(const Field& field, int element) override;
    // Leaving an ID box first shows its text normalised; a valid box puts its list away.
    bool validateElement(int f, int element) override;
    // Apply checks the pending field on the tab in front.
    bool revalidatePending() override;
    // Any ID flag still set leaves the model unsaved.
    void afterCopyBack() override;

private:
    void count(int f, int port);

    // The ID box entered last, and its port.
    int focusedField_ = -1;
    int focusedPort_ = 0;
    bool vocabularyShown_ = true;
    bool vocabularyEnabled_ = false;
    bool cwEnabled_ = false;
};

} // namespace kvx
