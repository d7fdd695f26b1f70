#pragma once
// The access-code dialog "Unlock, Lock, and Terminator": current and new unlock codes of
// ports 1 to 3, lock code and terminator, and the buttons that send, save, record or cancel
// the new ones. Shown modally:
//
//     frmUnlock dialog(parent);   // Form_Load runs here
//     dialog.exec();              // returns when Close hides it (or the title bar closes it)
//
// A New box is checked when the focus leaves it for any control of the dialog but Cancel
// Changes; a button pressed while the box fails does not act.

#include "editors/unlock/unlock_logic.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QLineEdit;
class QPushButton;

namespace kvx {

class frmUnlock final : public QDialog {
    Q_OBJECT
public:
    explicit frmUnlock(QWidget* parent = nullptr);
    ~frmUnlock() override;

    UnlockLogic& logic() { return logic_; }
    QLineEdit* newBox(int item) const { return newBoxes_[item]; }
    QLineEdit* currentBox(int item) const { return currentBoxes_[item]; }

    void cmdSend_Click();
    void cmdSave_Click();
    void cmdRecord_Click();
    void cmdCancel_Click();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing while codes are being sent would pull the dialog from under the send.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QPushButton* makeButton(const QString& caption, const char* name, void (frmUnlock::*handler)());
    void showValues();
    int itemOf(const QWidget* w) const;
    void focusChanged(QWidget* old, QWidget* now);
    // Checks the New box the focus is leaving (or, with focusBox, the New box that has the
    // focus); false when it failed (the focus is back there).
    bool checkLeftBox(bool focusBox);

    UnlockLogic logic_;
    std::array<QLineEdit*, UnlockLogic::ItemCount> newBoxes_{};
    std::array<QLineEdit*, UnlockLogic::ItemCount> currentBoxes_{};
    QPushButton* cancel_ = nullptr;
    QPointer<QLineEdit> leaving_; // New box left and not checked since
    bool checking_ = false;
};

} // namespace kvx
