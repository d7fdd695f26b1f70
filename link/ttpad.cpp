#include "link/ttpad.h"

#include "link/dtmf.h"
#include "model/seams/clock.h"
#include "model/settings_model.h"

namespace kvx {

QString TestPad::keyCaption(int index) {
    if (index >= 0 && index <= 9) return QString::number(index);
    static const char* const others[] = {"*", "#", "A", "B", "C", "D"};
    if (index >= 11 && index <= 16) return QString::fromLatin1(others[index - 11]);
    return {};
}

void TestPad::cmdNum_Click(int index) {
    PlayDTMFDigit(QString::number(index));
    txtNum += keyCaption(index);
}

void TestPad::Form_KeyPress(QChar typed) {
    PlayDTMFDigit(QString(typed));
    txtNum += typed;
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
