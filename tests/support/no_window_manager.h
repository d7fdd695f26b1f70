#pragma once
// Message boxes as they behave where no window manager runs: each box is a window of its own
// that takes the activation while it is up, and when it closes nothing gives the activation back
// to the window that was active before. The answers come from the inner interaction.

#include "tests/support/forwarding_ui.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace kvx::test {

class NoWindowManagerUi final : public ForwardingUi {
public:
    using ForwardingUi::ForwardingUi;
    Answer messageBox(const MessageBoxRequest& r) override {
        QWidget box;
        box.setWindowTitle(r.title);
        box.resize(200, 80);
        box.show();
        box.activateWindow();
        if (!QTest::qWaitForWindowActive(&box)) qWarning("the box did not take the activation");
        const Answer answer = ForwardingUi::messageBox(r);
        box.hide();
        return answer;
    }
};

} // namespace kvx::test
