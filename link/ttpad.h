#pragma once
// The DTMF test pad: single keys through the sound card and the transmitter keyed and
// unkeyed by hand. The window (link/widgets/ttpad_window) forwards its buttons and every
// typed character here.

#include <QString>

namespace kvx {

class TestPad {
public:
    // The pad's buttons by index: "0" to "9" and 11 "*", 12 "#", 13 "A" to 16 "D"; "" for any
    // other index (there is no 10).
    static QString keyCaption(int index);

    // The digits dialled so far.
    QString txtNum;

    // Plays the key whose index is given (as its decimal text) and appends its caption.
    void cmdNum_Click(int index);
    // Plays the typed character (only the sixteen keys sound) and appends it.
    void Form_KeyPress(QChar typed);
    void Clear_Click() { txtNum.clear(); }
    // Waits TxTemp ms, then keys the transmitter.
    void TxSet_Click();
    void RxSet_Click();
    // The pad is closing or the program ends: a transmitter the pad keyed is unkeyed.
    void unkey();

    bool keyed() const { return keyed_; }

private:
    bool keyed_ = false;
};

} // namespace kvx
