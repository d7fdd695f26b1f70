#pragma once
// The upload window "Send To KD900" without its widgets: a complete upload with its progress
// and the controller reset after it, a changes-only upload, Interrupt and Close. The dialog
// widget implements UpdateView and forwards its buttons here.

#include "storage/program_settings.h"

#include <QString>

namespace kvx {

class UpdateView {
public:
    virtual ~UpdateView() = default;
    // ProgressBar1, ProgressLabel and PercentProgress together.
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgressMaximum(int maximum) = 0; // the minimum is 0
    virtual int progressMaximum() const = 0;
    virtual void setProgressValue(int value) = 0;
    virtual int progressValue() const = 0;
    virtual void setPercentText(const QString& text) = 0;
    // Complete, Changes-only and Close are disabled while an upload runs.
    virtual void setRunning(bool running) = 0;
    // Hides the window, which ends its modal show.
    virtual void hideWindow() = 0;
    // The window's size, position and state; setting one takes every value it holds.
    virtual WindowPlacement placement() const = 0;
    virtual void setPlacement(const WindowPlacement& placement) = 0;
};

class UpdateForm {
public:
    explicit UpdateForm(UpdateView& view) : view_(view) {}

    void Form_Load();
    void Complete_Click();
    void Update_Click();
    // During an upload (and its reset) it only asks the run to stop: the run puts the question
    // to the user at its next item boundary. Otherwise it asks at once.
    void Interrupt_Click();
    void Close_Click();
    // The window's close box: during an upload it asks to interrupt, as Interrupt does, and
    // the window stays until the upload has stopped (false); otherwise it closes as Close.
    bool closeRequested();
    // One step of the complete upload's progress.
    void StepProgress();

    bool running() const { return running_; }
    int TotalSteps() const { return totalSteps_; }
    int ProgressPercent() const { return progressPercent_; }

private:
    int upload(bool complete);
    // The user confirmed an interrupt: the window goes, its progress back to 0 %.
    void interrupted();
    void showUpdateError();
    void resetController();

    UpdateView& view_;
    int totalSteps_ = 0;
    int progressPercent_ = 0;
    bool running_ = false;
    bool resetting_ = false; // the reset after a complete upload goes out
    QString step_;
};

} // namespace kvx
