#pragma once
// The DTMF test pad: single keys through the sound card and the transmitter keyed and
// unkeyed by hand. The window (link/widgets/ttpad_window) forwards its buttons and every
// typed character here.

#include "link/tone.h"

#include <QString>
#include <deque>
#include <functional>

namespace kvx {

class TestPad {
public:
    // The pad's buttons by index: "0" to "9" and 11 "*", 12 "#", 13 "A" to 16 "D"; "" for any
    // other index (there is no 10).
    static QString keyCaption(int index);

    // The digits dialled so far.
    QString txtNum;
    // Called whenever txtNum has changed.
    std::function<void()> onDigitsChanged;

    // Plays the key whose index is given (as its decimal text) and appends its caption.
    void cmdNum_Click(int index);
    // Plays the typed character (only the sixteen keys sound) and appends it.
    void Form_KeyPress(QChar typed);
    void Clear_Click();
    // Waits TxTemp ms, then keys the transmitter.
    void TxSet_Click();
    void RxSet_Click();
    // The pad is closing or the program ends: a transmitter the pad keyed is unkeyed.
    void unkey();

    // Drops the keys still waiting to be played (the pad is closing).
    void dropWaitingKeys() { waiting_.clear(); }

    bool keyed() const { return keyed_; }
    // True while a key is being played (the wait before it yields to the event loop).
    bool playing() const { return playing_; }

private:
    struct Key {
        QString digit;      // as PlayDTMFDigit takes it
        QString shown;      // as txtNum shows it
        QString procedure;  // the handler that asked for it
        bool clear = false; // not a key: Clear, pressed while keys were waiting
    };
    // Keys asked for while one plays wait their turn, so they sound and show in the order
    // they were pressed; so does Clear. A key the sound output refuses is not shown; the keys
    // waiting after it are dropped, the transmitter is unkeyed and the failure is reported.
    void play(Key key);
    void clearDigits();

    // Keys come whenever the user presses one: the sound output is kept ready while the pad is.
    KeysReadyHold ready_;
    std::deque<Key> waiting_;
    bool playing_ = false;
    bool keyed_ = false;
};

} // namespace kvx
