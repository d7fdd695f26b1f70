#pragma once
// The download's progress window: a caption, a bar, four status labels of which one shows, a
// "Please Wait" line and the "&Escape" button that asks a running dump to stop. Modeless: the
// main window stays usable while it is up. The program makes one and installs it with
// setProgressWindow.

#include "download/progress_window.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kvx {

class ProgressBarForm final : public QDialog, public ProgressWindow {
    Q_OBJECT
public:
    explicit ProgressBarForm(QWidget* parent = nullptr);

    void showModeless() override;
    void hide() override;
    void setCaption(const QString& caption) override;
    void setLabelVisible(ProgressLabel label, bool visible) override;
    void setBarVisible(bool visible) override;
    void setBarMax(int max) override;
    void setBarValue(int value) override;
    int barMax() const override;
    int barValue() const override;

    // Esc and the window's close button work as the "&Escape" button; the window stays up
    // until the running dump or decode hides it.
    void reject() override;

public Q_SLOTS:
    // The "&Escape" button: asks the running dump to stop; nothing else.
    void Cancel_Click();

private:
    QLabel* label(ProgressLabel which) const;

    QProgressBar* bar_;
    QLabel* downloading_;
    QLabel* decodeController_;
    QLabel* decodeAP_;
    QLabel* decodingRTC_;
    QPushButton* cancel_;
};

} // namespace kvx
