#pragma once
// The user of a fuzz run: answers every box and input at once from a short script, so no run
// waits, and keeps what a check needs to know of the boxes shown.

#include "model/seams/interaction.h"

#include <QStringList>
#include <optional>

namespace kvx::fuzz {

class FuzzUi final : public UserInteraction {
public:
    FuzzUi() { setUi(this); }
    ~FuzzUi() override { setUi(nullptr); }
    FuzzUi(const FuzzUi&) = delete;
    FuzzUi& operator=(const FuzzUi&) = delete;

    // Box answers: '1', '2' or '3' picks that button; any other character, or a box after the
    // script has run out, picks the last button (No, Cancel), which ends every question loop.
    // The input box returns `typed` once, then Cancel.
    void script(QByteArray answers, std::optional<QString> typed) {
        answers_ = std::move(answers);
        typed_ = std::move(typed);
        texts.clear();
    }

    Answer messageBox(const MessageBoxRequest& r) override;
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::exchange(typed_, std::nullopt);
    }
    QString chooseOpenFile(const FileChoice&) override { return {}; }
    QString chooseSaveFile(const FileChoice&) override { return {}; }
    void beep() override {}
    void yield() override {}
    bool openInViewer(const QString&) override { return false; }

    QStringList texts; // of every box shown since the script was set

private:
    QByteArray answers_;
    std::optional<QString> typed_;
};

} // namespace kvx::fuzz
