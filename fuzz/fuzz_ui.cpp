/*
 * Answers a message box from the script, listing its buttons in order so that a digit can pick one
 * by position.
 */
#include "fuzz/fuzz_ui.h"

#include <vector>

namespace kvx::fuzz {

Answer FuzzUi::messageBox(const MessageBoxRequest& r) {
    texts.append(r.title + QStringLiteral(": ") + r.text);
    std::vector<Answer> buttons;
    switch (r.buttons) {
    case Buttons::OK:
        buttons = {Answer::OK};
        break;
    case Buttons::OKCancel:
        buttons = {Answer::OK, Answer::Cancel};
        break;
    case Buttons::AbortRetryIgnore:
        buttons = {Answer::Abort, Answer::Retry, Answer::Ignore};
        break;
    case Buttons::YesNoCancel:
        buttons = {Answer::Yes, Answer::No, Answer::Cancel};
        break;
    case Buttons::YesNo:
        buttons = {Answer::Yes, Answer::No};
        break;
    case Buttons::RetryCancel:
        buttons = {Answer::Retry, Answer::Cancel};
        break;
    }
    // Starts at the last button. With Yes, No and Cancel that is 2: '1' gives 0 and picks Yes,
    // while '3' or 'x' leaves Cancel. A character is used up even when it picks nothing.
    int pick = static_cast<int>(buttons.size()) - 1;
    if (!answers_.isEmpty()) {
        const int n = answers_.front() - '1';
        answers_.remove(0, 1);
        if (n >= 0 && n < pick) pick = n;
    }
    return buttons[pick];
}

} // namespace kvx::fuzz
