#pragma once
// "DTMF Dialer": a 4 x 4 pad of DTMF keys played through the sound card, the digits dialled
// so far, and Tx / Rx to key and unkey the transmitter. Typed characters are seen before the
// controls. Closing the pad unkeys a transmitter it keyed.

#include "link/ttpad.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kvx {

class TTPad final : public QDialog {
    Q_OBJECT
public:
    explicit TTPad(QWidget* parent = nullptr);
    ~TTPad() override;

    TestPad& pad() { return pad_; }
    QLineEdit* txtNum() const { return txtNum_; }

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDigits();
    void watchWindow();

    TestPad pad_;
    QLineEdit* txtNum_ = nullptr;
    QPushButton* clear_ = nullptr;
    QObject* watchedWindow_ = nullptr;
};

} // namespace kvx
