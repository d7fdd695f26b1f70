#pragma once
// A progress window for tests: keeps what the window would show and counts shows and hides.

#include "download/progress_window.h"

#include <QMap>

namespace kvx::test {

class RecordingProgress final : public ProgressWindow {
public:
    RecordingProgress() { setProgressWindow(this); }
    ~RecordingProgress() override { setProgressWindow(nullptr); }
    RecordingProgress(const RecordingProgress&) = delete;
    RecordingProgress& operator=(const RecordingProgress&) = delete;

    void showModeless() override {
        visible = true;
        ++shows;
    }
    void hide() override {
        visible = false;
        ++hides;
    }
    void setCaption(const QString& c) override { caption = c; }
    void setLabelVisible(ProgressLabel l, bool v) override { labels[l] = v; }
    void setBarVisible(bool v) override { barVisible = v; }
    void setBarMax(int m) override { max = m; }
    void setBarValue(int v) override { value = v; }
    int barMax() const override { return max; }
    int barValue() const override { return value; }

    // The one label showing, when exactly one of the four is set visible.
    std::optional<ProgressLabel> onlyLabel() const {
        std::optional<ProgressLabel> shown;
        if (labels.size() != 4) return std::nullopt;
        for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
            if (!it.value()) continue;
            if (shown) return std::nullopt;
            shown = it.key();
        }
        return shown;
    }

    bool visible = false;
    int shows = 0;
    int hides = 0;
    QString caption = QStringLiteral("Download From KD-900");
    QMap<ProgressLabel, bool> labels;
    bool barVisible = true;
    int max = 100;
    int value = 0;
};

} // namespace kvx::test
