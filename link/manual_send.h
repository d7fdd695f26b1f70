#pragma once
// The manual command sender: one typed line of DTMF keys goes to the controller, over the
// serial link as a command line prefixed by "999", or as tones with the transmitter keyed.
// The window (link/widgets/manual_send_window) forwards its box's changes and key presses
// here and empties its box when told.

#include <QObject>
#include <QString>

namespace kvx {

class ManualSender : public QObject {
    Q_OBJECT
public:
    // The line to send, rebuilt from the box on every change: "999" and the box's text on
    // the serial link, the box's text alone in DTMF mode.
    QString CommandToSend;

    // Any change of the box's text.
    void ManualSendData_Change(const QString& text);
    // A typed character's code (13 Enter, 8 Backspace); returns the code to let into the box,
    // 0 to drop it. Enter sends. Only the sixteen DTMF keys (lower-case a to d raised) and
    // Backspace get through; anything else beeps.
    int ManualSendData_KeyPress(int keyAscii);
    void cmdSend_Click() { SendManualCommand(); }
    // Sends CommandToSend, empties the box, leaves the port closed and the transmitter
    // unkeyed. In DTMF mode the keys and then the lock code are played while keyed, after
    // TxTemp ms; a sound output that refuses them is reported once the transmitter is off.
    // Asked again while a send is under way, it does nothing.
    void SendManualCommand();
    // The port steps of closing the window: an open serial port is closed.
    void closePort();

    QString boxText() const { return box_; }
    // True while a send is under way (its waits yield to the event loop).
    bool sending() const { return sending_; }

Q_SIGNALS:
    // The window must empty its box (which then reports the change).
    void emptyBox();

private:
    QString box_;
    bool sending_ = false;
};

} // namespace kvx
