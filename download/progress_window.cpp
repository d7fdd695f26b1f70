/*
 * Keeps one process-wide pointer to the window in use, which starts at a do-nothing object and
 * falls back to it, so callers get a valid reference without a null test.
 */
#include "download/progress_window.h"

namespace kvx {

namespace {

class HeadlessProgress final : public ProgressWindow {
public:
    void showModeless() override {}
    void hide() override {}
    void setCaption(const QString&) override {}
    void setLabelVisible(ProgressLabel, bool) override {}
    void setBarVisible(bool) override {}
    void setBarMax(int max) override { max_ = max; }
    void setBarValue(int value) override { value_ = value; }
    int barMax() const override { return max_; }
    int barValue() const override { return value_; }

private:
    int max_ = 100;
    int value_ = 0;
};

HeadlessProgress headless;
// Not owned: an installed window must be replaced, or reset with nullptr, before it is destroyed,
// or this pointer dangles.
ProgressWindow* current = &headless;

} // namespace

ProgressWindow& progressWindow() {
    return *current;
}

void setProgressWindow(ProgressWindow* implementation) {
    current = implementation ? implementation : &headless;
}

// A label added to the enum must join this list, or it keeps its old visibility.
void ShowOnlyProgressLabel(ProgressWindow& window, ProgressLabel label) {
    for (ProgressLabel l : {ProgressLabel::Downloading, ProgressLabel::DecodeController,
                            ProgressLabel::DecodeAP, ProgressLabel::DecodingRTC})
        window.setLabelVisible(l, l == label);
}

} // namespace kvx
