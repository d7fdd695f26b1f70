#pragma once
// Scripted answers for every box, input and file choice, with a record of what was shown,
// so whole flows run headless and tests assert on the exact titles and texts.

#include "model/seams/interaction.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace kvx::test {

struct ShownBox {
    MessageBoxRequest request;
    Answer answer;
};

class ScriptedUi final : public UserInteraction {
public:
    ScriptedUi() { setUi(this); }
    ~ScriptedUi() override { setUi(nullptr); }
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    // Queues the next answers; a box with no queued answer gets its default button.
    void answer(Answer a) { answers_.push_back(a); }
    void answers(std::initializer_list<Answer> list) { answers_.insert(answers_.end(), list); }
    // Queues the next input-box answers; nullopt is Cancel. With none queued: Cancel.
    void input(std::optional<QString> text) { inputs_.push_back(std::move(text)); }
    // Queues the next file choices; "" is Cancel. With none queued: Cancel.
    void openFile(const QString& path) { openFiles_.push_back(path); }
    void saveFile(const QString& path) { saveFiles_.push_back(path); }

    Answer messageBox(const MessageBoxRequest& request) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QString chooseOpenFile(const FileChoice& choice) override;
    QString chooseSaveFile(const FileChoice& choice) override;
    void beep() override { ++beeps; }
    void yield() override;
    bool openInViewer(const QString& path) override {
        viewed.append(path);
        return viewerWorks;
    }

    QList<ShownBox> boxes;
    QStringList inputPrompts;
    QList<FileChoice> fileChoices;
    QStringList viewed;
    int beeps = 0;
    int yields = 0;
    bool viewerWorks = true;
    // When set, yield() also processes the Qt event queue (timers, sockets).
    bool processEvents = true;
    // Called at every yield, after the event queue, and at every box before it is answered:
    // what the user does while an operation waits, and what a test checks when a box shows.
    std::function<void()> onYield;
    std::function<void(const MessageBoxRequest&)> onBox;
    // Called at every yield, after the event queue and before onYield: the passing of a clock
    // the test keeps itself (a simulated controller's, in step with the serial timers).
    std::function<void()> onTime;

    // Titles of every box shown, in order.
    QStringList titles() const;
    QStringList texts() const;
    int unansweredBoxes() const { return unanswered_; }
    bool allAnswersUsed() const { return answers_.empty() && inputs_.empty(); }

private:
    std::deque<Answer> answers_;
    std::deque<std::optional<QString>> inputs_;
    std::deque<QString> openFiles_;
    std::deque<QString> saveFiles_;
    int unanswered_ = 0;
};

} // namespace kvx::test
