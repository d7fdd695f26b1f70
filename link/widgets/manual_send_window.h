#pragma once
// "Manual Send Data To KD900": one line of DTMF keys sent by hand. Shown modally by the main
// window's menu; closing it by any means saves its geometry and closes the serial port.

#include "link/manual_send.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kvx {

class ManualSendData final : public QDialog {
    Q_OBJECT
public:
    explicit ManualSendData(QWidget* parent = nullptr);

    ManualSender& sender() { return sender_; }
    QLineEdit* box() const { return box_; }

    void Close_Click();
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();

    ManualSender sender_;
    QLineEdit* box_ = nullptr;
    bool closed_ = false;
};

} // namespace kvx
