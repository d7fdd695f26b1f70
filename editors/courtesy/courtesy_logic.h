#pragma once
// The Courtesy editor: the pool of ten courtesy tones all ports share. Each tone is four
// segments, a delay and then two tones sounded together for a duration. One tone is on show
// at a time; edits of several tones wait together for one Apply.

#include "editors/common/editor_logic.h"

namespace kvx {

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
