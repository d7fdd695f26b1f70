#pragma once
// The link settings kept in kvx.ini: ports, keying line and delays.

namespace kvx {

// Reads ComPort, DTMFComPort, WhichSend, SerialDelay, "DTMFDelay" (into DTMFDigitDelay) and
// TxTemp from kvx.ini into the model; a key without a usable number gives 0, and one bad key
// costs no other.
void ReadLinkSettings();

} // namespace kvx
