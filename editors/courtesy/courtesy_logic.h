#pragma once
// The Courtesy editor: the pool of ten courtesy tones all ports share. Each tone is four
// segments, a delay and then two tones sounded together for a duration. One tone is on show
// at a time; edits of several tones wait together for one Apply.

#include "editors/common/editor_logic.h"

namespace kvx {

// The Courtesy editor's field and control names (see ControlName): the tone selector and the
// boxes of segment n, its delay and duration n and its tones 2n-1 and 2n.
#define KVX_COURTESY_NAMES(X)                                                                      \
    X(ControlName, CTSet)                                                                          \
    X(TextName, Delay1Set)                                                                         \
    X(TextName, Delay2Set)                                                                         \
    X(TextName, Delay3Set)                                                                         \
    X(TextName, Delay4Set)                                                                         \
    X(TextName, Dur1Set)                                                                           \
    X(TextName, Dur2Set)                                                                           \
    X(TextName, Dur3Set)                                                                           \
    X(TextName, Dur4Set)                                                                           \
    X(TextName, Tone1Set)                                                                          \
    X(TextName, Tone2Set)                                                                          \
    X(TextName, Tone3Set)                                                                          \
    X(TextName, Tone4Set)                                                                          \
    X(TextName, Tone5Set)                                                                          \
    X(TextName, Tone6Set)                                                                          \
    X(TextName, Tone7Set)                                                                          \
    X(TextName, Tone8Set)
namespace CourtesyNames {
KVX_DECLARE_NAMES(KVX_COURTESY_NAMES)
inline constexpr TextName DelaySet[] = {Delay1Set, Delay2Set, Delay3Set, Delay4Set};
inline constexpr TextName DurSet[] = {Dur1Set, Dur2Set, Dur3Set, Dur4Set};
inline constexpr TextName ToneSet[] = {Tone1Set, Tone2Set, Tone3Set, Tone4Set,
                                       Tone5Set, Tone6Set, Tone7Set, Tone8Set};
} // namespace CourtesyNames

class CourtesyLogic final : public EditorLogic {
    Q_OBJECT
public:
    explicit CourtesyLogic(QObject* parent = nullptr);

    // Pending-edit codes of the text boxes, from the first of each kind in the order the boxes
    // are shown: delays 1 to 4, durations 5 to 8, tones 9 to 16.
    static constexpr int DelayCode = 1;
    static constexpr int DurationCode = 5;
    static constexpr int ToneCode = 9;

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
