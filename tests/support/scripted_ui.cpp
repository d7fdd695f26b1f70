/*
 * Answers the program's prompts from queues that a test fills, taking each reply from the front
 * and recording the request first or along with its answer. Message boxes, inputs, opened files
 * and saved files have separate queues, so a test orders replies within a kind, not across kinds.
 * An empty queue never blocks the flow.
 */
#include "tests/support/scripted_ui.h"

#include <QCoreApplication>

namespace kvx::test {

namespace {
Answer defaultAnswer(const MessageBoxRequest& r) {
    QList<Answer> list;
    switch (r.buttons) {
    case Buttons::OK:
        list = {Answer::OK};
        break;
    case Buttons::OKCancel:
        list = {Answer::OK, Answer::Cancel};
        break;
    case Buttons::AbortRetryIgnore:
        list = {Answer::Abort, Answer::Retry, Answer::Ignore};
        break;
    case Buttons::YesNoCancel:
        list = {Answer::Yes, Answer::No, Answer::Cancel};
        break;
    case Buttons::YesNo:
        list = {Answer::Yes, Answer::No};
        break;
    case Buttons::RetryCancel:
        list = {Answer::Retry, Answer::Cancel};
        break;
    }
    // defaultButton counts from 1: for YesNoCancel, 2 gives index 1, No, while 0 or 4 falls
    // outside the list and gives Yes.
    const int i = r.defaultButton - 1;
    return i >= 0 && i < list.size() ? list[i] : list.first();
}
} // namespace

Answer ScriptedUi::messageBox(const MessageBoxRequest& request) {
    // Runs before the queue is looked at, so the callback can still queue the answer this box
    // takes.
    if (onBox) onBox(request);
    Answer a;
    if (!answers_.empty()) {
        a = answers_.front();
        answers_.pop_front();
    } else {
        a = defaultAnswer(request);
        // A lone OK button leaves nothing to decide, so such a box does not count as unanswered.
        if (request.buttons != Buttons::OK) ++unanswered_;
    }
    boxes.append({request, a});
    return a;
}

std::optional<QString> ScriptedUi::inputBox(const QString& prompt, const QString&, const QString&) {
    inputPrompts.append(prompt);
    if (inputs_.empty()) return std::nullopt;
    auto v = inputs_.front();
    inputs_.pop_front();
    return v;
}

QString ScriptedUi::chooseOpenFile(const FileChoice& choice) {
    fileChoices.append(choice);
    if (openFiles_.empty()) return {};
    QString p = openFiles_.front();
    openFiles_.pop_front();
    return p;
}

QString ScriptedUi::chooseSaveFile(const FileChoice& choice) {
    fileChoices.append(choice);
    if (saveFiles_.empty()) return {};
    QString p = saveFiles_.front();
    saveFiles_.pop_front();
    return p;
}

void ScriptedUi::yield() {
    ++yields;
    // Without an application object the event queue is left alone, but the callbacks below still
    // run.
    if (processEvents && QCoreApplication::instance()) QCoreApplication::processEvents();
    if (onTime) onTime();
    if (onYield) onYield();
}

QStringList ScriptedUi::titles() const {
    QStringList t;
    for (const auto& b : boxes) t.append(b.request.title);
    return t;
}

QStringList ScriptedUi::texts() const {
    QStringList t;
    for (const auto& b : boxes) t.append(b.request.text);
    return t;
}

} // namespace kvx::test
