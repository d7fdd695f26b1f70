#pragma once
// The Courtesy editor: the pool of ten courtesy tones all ports share. Each tone is four
// segments, a delay and then two tones sounded together for a duration. One tone is on show
// at a time; edits of several tones wait together for one Apply.

#include "editors/common/editor_logic.h"

namespace kvx {

// The Courtesy editor's field and control names (see ControlName): the tone selector and the
// boxes of segment n, its delay and duration n and its tones 2n-1 and 2n.
namespace CourtesyNames {
KVX_NAME(ControlName, CTSet);
inline constexpr TextName DelaySet[] = {TextName("Delay1Set"), TextName("Delay2Set"),
                                        TextName("Delay3Set"), TextName("Delay4Set")};
inline constexpr TextName DurSet[] = {TextName("Dur1Set"), TextName("Dur2Set"), TextName("Dur3Set"),
                                      TextName("Dur4Set")};
inline constexpr TextName ToneSet[] = {
    TextName("Tone1Set"), TextName("Tone2Set"), TextName("Tone3Set"), TextName("Tone4Set"),
    TextName("Tone5Set"), TextName("Tone6Set"), TextName("Tone7Set"), TextName("Tone8Set")};
} // namespace CourtesyNames

class CourtesyLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit CourtesyLogic(QObject* parent = nullptr);

    // The tab page in front; only the pool page (1) can be brought forward.
    int CourtesyTab = 1;
    // The courtesy tone (1 to 10) on show.
    int TabTone = 1;

    // Shows another tone: its boxes from the working copy, each red where it differs from
    // the model. Choosing a tone is not an edit: the pending-edit word is left as it was.
    void CTSet_Click(int tone);
    // Plays the tone on show from the working copy, so unapplied edits are heard: for each
    // segment its delay, then its two tones for its duration. Returns when the last has ended,
    // or after the box that reports a sound output refusing a segment.
    void Preview_Click();

protected:
    int elementOnShow(const Field& field) const override;
    void showElement(const Field& field, int tone) override;
    // Any segment flag still set (by this Apply or an earlier one not yet uploaded) leaves the
    // model unsaved.
    void afterCopyBack() override;

private:
    bool previewing_ = false;
};

} // namespace kvx
