#pragma once
// The ID editor: for each port three voice IDs of vocabulary words, two CW IDs of CW
// characters, the CW speed and tones, speech and constant IDs, and an extra for each voice
// ID. Words and characters are typed or picked from the shared lists beside the port tabs.

#include "editors/common/editor_logic.h"

namespace kvx {

// The ID editor's field and control names (see ControlName).
namespace IDNames {
KVX_NAME(TextName, VoiceID1Set);
KVX_NAME(TextName, VoiceID2Set);
KVX_NAME(TextName, VoiceID3Set);
KVX_NAME(TextName, CWID1Set);
KVX_NAME(TextName, CWID2Set);
KVX_NAME(TextName, CWSpeedSet);
KVX_NAME(TextName, CWTone1Set);
KVX_NAME(TextName, CwTone2Set);
// The extras of IDs 1 to 3.
inline constexpr ComboName IDExtrasSet[] = {ComboName("ID1ExtrasSet"), ComboName("ID2ExtrasSet"),
                                            ComboName("ID3ExtrasSet")};
KVX_NAME(CheckName, SpeechEnabled);
KVX_NAME(CheckName, ConstantIDSet);
KVX_NAME(ControlName, VocabList);
KVX_NAME(ControlName, CwList);
} // namespace IDNames

class IDLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit IDLogic(QObject* parent = nullptr);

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
