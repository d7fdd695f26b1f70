/*
 * Declares a dialog that is both the Qt window and the view its form works on. The form sees only
 * the UpdateView side, while the dialog passes user actions to the form it owns. The widget
 * accessors hand out pointers that stay valid only while the dialog lives.
 */
#pragma once
// The upload window "Send To KD900": buttons, progress bar and labels bound to UpdateForm.

#include "link/upload_dialog.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kvx {

class UpdateDialog final : public QDialog, public UpdateView {
    Q_OBJECT
public:
    explicit UpdateDialog(QWidget* parent = nullptr);

    UpdateForm& form() { return form_; }
    QPushButton* completeButton() const { return complete_; }
    QPushButton* updateButton() const { return update_; }
    QPushButton* interruptButton() const { return interrupt_; }
    QPushButton* closeButton() const { return close_; }
    QProgressBar* progressBar() const { return bar_; }
    QLabel* percentLabel() const { return percent_; }

    // UpdateView
    void setProgressVisible(bool visible) override;
    void setProgressMaximum(int maximum) override;
    int progressMaximum() const override;
    void setProgressValue(int value) override;
    int progressValue() const override;
    void setPercentText(const QString& text) override;
    void setRunning(bool running) override;
    void hideWindow() override;
    WindowPlacement placement() const override;
    void setPlacement(const WindowPlacement& placement) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // Constructed before the constructor body creates the widgets, while the pointers below are
    // still unset: UpdateForm's constructor may keep the reference but must not call the view.
    UpdateForm form_{*this};
    // The widgets are children of the dialog, which deletes them; nothing here may delete them
    // itself.
    QPushButton* complete_;
    QPushButton* update_;
    QPushButton* interrupt_;
    QPushButton* close_;
    QLabel* progressLabel_;
    QProgressBar* bar_;
    QLabel* percent_;
};

// The upload menu's handler: the entry's checks, then the window, modal over parent.
void RunUploadMenu(QWidget* parent, const std::function<int()>& checkUnappliedChanges);

} // namespace kvx
