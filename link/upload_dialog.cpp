/*
 * Turns the upload window's buttons into link work. A complete upload asks first, sends
 * everything, then resets the controller over serial or radio; a changes-only upload just sends.
 * Both go through upload(), which holds running_ while fSendUpdate works and is called back for
 * progress and a confirmed interrupt. running_ and resetting_ decide what Interrupt and the close
 * box may do meanwhile. An exception in either click handler ends in the system error box with
 * step_, and the window is hidden afterwards.
 */
#include "link/upload_dialog.h"

#include "link/dtmf.h"
#include "link/dtmf_senders.h"
#include "link/serial.h"
#include "link/tone.h"
#include "link/upload.h"
#include "model/seams/clock.h"
#include "model/seams/interaction.h"
#include "model/seams/serialport.h"
#include "model/settings_model.h"
#include "model/system_error.h"
#include "model/text.h"

#include <QScopedValueRollback>
#include <QStringList>

namespace kvx {
namespace {

QString percentText(int percent) {
    return QString::number(percent) + QStringLiteral("% Complete");
}

void closePortIfOpen() {
    if (serialPort().isOpen()) serialPort().close();
}

} // namespace

void UpdateForm::Form_Load() {
    // The bar stays hidden until Complete_Click sizes and shows it.
    view_.setProgressVisible(false);
    // A key that is missing or not a number leaves the designed value.
    view_.setPlacement(ReadWindowPlacement(PlacedWindow::Update).orElse(view_.placement()));
}

// Interrupt and close clicks can arrive while fSendUpdate is still working, so running_ is set
// before the call and dropped only after it returns.
int UpdateForm::upload(bool complete) {
    running_ = true;
    view_.setRunning(true);
    const int result = fSendUpdate(
        complete, [this] { StepProgress(); }, [this] { interrupted(); });
    running_ = false;
    view_.setRunning(false);
    return result;
}

// Called from inside fSendUpdate, or directly by Interrupt_Click when nothing is being sent. In
// the first case the run then returns a result other than Success, so the click handler still
// shows the update error box.
void UpdateForm::interrupted() {
    view_.hideWindow();
    view_.setProgressValue(0);
    view_.setPercentText(percentText(0));
}

void UpdateForm::showUpdateError() {
    MsgBox(JoinLines({QStringLiteral("An error occurred during the update."), QString(),
                      QStringLiteral("The controller was not fully updated or was not updated "
                                     "at all."),
                      QString(),
                      QStringLiteral("Please save your file, after which you might want to try "
                                     "another update or you might want to download from the "
                                     "controller (if possible) to determine which updates were "
                                     "received.")}),
           Buttons::OK, Icon::Exclamation, QStringLiteral("Update Error"));
}

void UpdateForm::resetController() {
    // The reset is one command: Interrupt cannot stop it halfway.
    const QScopedValueRollback<bool> resetting(resetting_, true);
    // step_ is set ahead of each phase, so an exception caught in Complete_Click is reported with
    // the phase that failed.
    step_ = QStringLiteral("Controller Reset");
    const Command reset = RenderCommand(NamedCommand::Reset).first();
    const ToneWatch tones;
    if (M.ComPort != 0) {
        if (!serialPort().isOpen()) OpenSerialPort();
        SendStr(reset.line() + QLatin1Char('\r')); // the controller resets: no answer comes
    } else {
        // A transmitter that could not be keyed has been reported: nothing is played.
        KeyTransmitter(true);
        if (M.PortError) return;
        try {
            // The transmitter gets TxTemp to come up before the first tone; the unlock code must
            // precede the reset digits.
            Sleep(M.TxTemp);
            SendUnlockCode(QStringLiteral("1"));
            DTMFSendReset();
        } catch (...) {
            KeyTransmitter(false); // never left keyed
            throw;
        }
        if (tones.refused()) {
            // The transmitter goes off before the box, which would otherwise keep it keyed until
            // the user answers.
            KeyTransmitter(false);
            ShowSoundOutputFailure(QStringLiteral("Update"), QStringLiteral("Complete_Click"));
            return;
        }
    }
    step_ = QStringLiteral("Port Close");
    if (M.ComPort == 0) {
        KeyTransmitter(false);
        // What the sound server had not yet played of the reset is known once it is off.
        if (tones.refused()) {
            ShowSoundOutputFailure(QStringLiteral("Update"), QStringLiteral("Complete_Click"));
            return;
        }
    }
    closePortIfOpen();
}

void UpdateForm::Complete_Click() {
    try {
        step_.clear();
        M.UpdateInterrupted = false;
        totalSteps_ = UploadStepCount();
        view_.setProgressVisible(true);
        progressPercent_ = 0;
        view_.setPercentText(percentText(0));
        // The maximum is one above the step count: 40 steps leave the bar at 40 of 41, while the
        // percentage, taken from the step count itself, reaches 100.
        view_.setProgressMaximum(totalSteps_ + 1);
        view_.setProgressValue(0);
        if (MsgBox(QStringLiteral("Are you sure you want to update your complete configuration? "
                                  "It could take some time"),
                   Buttons::YesNo, Icon::Question,
                   QStringLiteral("Send Complete Configuration")) == Answer::Yes) {
            if (upload(true) != Success) {
                showUpdateError();
            } else {
                MsgBox(JoinLines({QStringLiteral("Complete Upload Is Done. The KD900 will now "
                                                 "reset."),
                                  QString(),
                                  QStringLiteral("PLEASE WAIT UNTIL THE RESET IS COMPLETE")}),
                       Buttons::OK, Icon::Information, QStringLiteral("Complete Upload"));
                // The bar is cleared and hidden first because the reset reports no progress steps.
                view_.setProgressValue(0);
                view_.setProgressVisible(false);
                view_.setPercentText(percentText(0));
                resetController();
            }
        }
    } catch (...) {
        ShowSystemError(QStringLiteral("Update"), QStringLiteral("Complete_Click"), step_);
    }
    // Reached on every outcome: done, failed, interrupted, or No to the question.
    view_.hideWindow();
}

void UpdateForm::Update_Click() {
    try {
        step_.clear();
        // Cleared before the run so that an earlier interrupt does not mark this one.
        M.UpdateInterrupted = false;
        view_.setProgressVisible(false);
        view_.setProgressValue(0);
        if (upload(false) != Success)
            showUpdateError();
        else
            MsgBox(QStringLiteral("Update Complete"), Buttons::OK, Icon::Information,
                   QStringLiteral("Selective Update"));
    } catch (...) {
        ShowSystemError(QStringLiteral("Update"), QStringLiteral("Update_Click"), step_);
    }
    view_.hideWindow();
}

void UpdateForm::Interrupt_Click() {
    // While the link works the run itself asks, once the command under way has gone out whole
    // and the transmitter is off; the reset is not interrupted.
    if (running_) {
        RequestUploadInterrupt();
        return;
    }
    // A click during the reset is dropped without a question.
    if (resetting_) return;
    if (ConfirmUploadInterrupt()) interrupted();
}

void UpdateForm::Close_Click() {
    if (running_) return; // the button is disabled meanwhile
    view_.hideWindow();
    M.UpdateInterrupted = false;
    // The placement is not stored when the port has failed.
    if (!M.PortError) WriteWindowPlacement(PlacedWindow::Update, view_.placement());
    closePortIfOpen();
}

// While busy the window is never closed from here. During an upload the call leaves an interrupt
// request; during the reset it has no effect beyond refusing.
bool UpdateForm::closeRequested() {
    if (running_ || resetting_) {
        Interrupt_Click();
        return false;
    }
    Close_Click();
    return true;
}

void UpdateForm::StepProgress() {
    // Update_Click does not set totalSteps_, so without an earlier complete upload it is 0 here
    // and the division below must be skipped.
    if (totalSteps_ == 0) return;
    const int value = view_.progressValue();
    if (view_.progressMaximum() > value) view_.setProgressValue(value + 1);
    // Halves round to the even neighbour: with 200 steps, value 25 gives 12.5 and shows 12, value
    // 27 gives 13.5 and shows 14.
    progressPercent_ = int(RoundHalfEven(view_.progressValue() / (double(totalSteps_) / 100.0)));
    view_.setPercentText(percentText(progressPercent_));
}

} // namespace kvx
