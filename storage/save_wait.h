#pragma once
// The "Saving Database" wait window, behind a small interface so that the writer stays free of
// widgets: the program installs the window (storage/widgets/please_wait.h), tests a recorder.

namespace kvx {

class SaveWaitWindow {
public:
    virtual ~SaveWaitWindow() = default;
    // Shown at the start of a save, without waiting for anything; the window must paint itself
    // at once, since a save does not yield to the event loop.
    virtual void showWaiting() = 0;
    virtual void hideWaiting() = 0;
};

// The window in use, or nullptr (nothing is shown).
SaveWaitWindow* saveWaitWindow();
// Installs a window (not owned); nullptr removes it.
void setSaveWaitWindow(SaveWaitWindow* window);

// Shows the wait window for its lifetime, so that every way out of a save hides it.
class SaveWaitShown {
public:
    SaveWaitShown();
    ~SaveWaitShown();
    SaveWaitShown(const SaveWaitShown&) = delete;
    SaveWaitShown& operator=(const SaveWaitShown&) = delete;

private:
    SaveWaitWindow* window_;
};

} // namespace kvx
