/*
 * Plays test keys in the order they were pressed and keys the transmitter by hand. The first
 * play() call works through the queue, while presses that arrive during a tone only join it. A key
 * reaches txtNum after its tone was not refused, and keyed_ records whether the pad has a
 * transmitter to release.
 */
#include "link/ttpad.h"

#include "link/dtmf.h"
#include "link/tone.h"
#include "model/seams/clock.h"
#include "model/settings_model.h"

#include <QScopedValueRollback>

namespace kvx {

QString TestPad::keyCaption(int index) {
    if (index >= 0 && index <= 9) return QString::number(index);
    static const char* const others[] = {"*", "#", "A", "B", "C", "D"};
    if (index >= 11 && index <= 16) return QString::fromLatin1(others[index - 11]);
    return {};
}

void TestPad::cmdNum_Click(int index) {
    play({QString::number(index), keyCaption(index), QStringLiteral("cmdNum_Click")});
}

void TestPad::Form_KeyPress(QChar typed) {
    play({QString(typed), QString(typed), QStringLiteral("Form_KeyPress")});
}

void TestPad::Clear_Click() {
    // After the keys pressed before it, which may still be waiting.
    if (playing_)
        waiting_.push_back({{}, {}, QStringLiteral("Clear_Click"), true});
    else
        clearDigits();
}

void TestPad::clearDigits() {
    txtNum.clear();
    if (onDigitsChanged) onDigitsChanged();
}

void TestPad::play(Key key) {
    waiting_.push_back(std::move(key));
    if (playing_) return;
    // Put back on every way out, exceptions included; left true, it would make later keys queue
    // without ever being played.
    const QScopedValueRollback<bool> playing(playing_, true);
    while (!waiting_.empty()) {
        // Copied and removed before it is played, because the queue can grow or be emptied while
        // the tone sounds.
        const Key next = waiting_.front();
        waiting_.pop_front();
        if (next.clear) {
            clearDigits();
            continue;
        }
        const ToneWatch tones;
        PlayDTMFDigit(next.digit);
        if (tones.refused()) {
            waiting_.clear();
            // Done before the box opens, so the transmitter is not left keyed while the box waits
            // for the user.
            unkey();
            ShowSoundOutputFailure(QStringLiteral("TTPad"), next.procedure);
            return;
        }
        txtNum += next.shown;
        if (onDigitsChanged) onDigitsChanged();
    }
}

void TestPad::TxSet_Click() {
    Sleep(M.TxTemp);
    KeyTransmitter(true);
    keyed_ = !M.PortError;
}

void TestPad::RxSet_Click() {
    KeyTransmitter(false);
    keyed_ = false;
}

void TestPad::unkey() {
    if (keyed_) RxSet_Click();
}

} // namespace kvx
