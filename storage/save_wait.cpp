/*
 * Holds the one installed window pointer, which a scoped guard shows on construction and hides on
 * destruction.
 */
#include "storage/save_wait.h"

namespace kvx {

namespace {
SaveWaitWindow* installed = nullptr;
} // namespace

SaveWaitWindow* saveWaitWindow() {
    return installed;
}

void setSaveWaitWindow(SaveWaitWindow* window) {
    installed = window;
}

// Keeps its own copy, so the destructor hides the window shown here even if another is installed
// meanwhile.
SaveWaitShown::SaveWaitShown() : window_(installed) {
    if (window_) window_->showWaiting();
}

SaveWaitShown::~SaveWaitShown() {
    if (window_) window_->hideWaiting();
}

} // namespace kvx
