#pragma once
// The link settings kept in kvx.ini: ports, keying line and delays.

#include <QString>

namespace kvx {

// Port numbers and the keying line are 16-bit; delays are milliseconds and never negative.
enum class LinkNumberKind { Port, Delay };

// The leading decimal number of a kvx.ini value, a fraction taken to the nearest whole
// number (halves to the even neighbour); text without a number gives 0, and so does a
// number outside what the setting can hold, so one bad key never costs another.
int LinkNumber(const QString& text, LinkNumberKind kind);

// Reads ComPort, DTMFComPort, WhichSend, SerialDelay, "DTMFDelay" (into DTMFDigitDelay) and
// TxTemp from section "Main" of kvx.ini into the model.
void ReadLinkSettings();

} // namespace kvx
