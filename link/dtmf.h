#pragma once
// The radio road to the controller: key a transmitter through DTR or RTS of the push-to-talk
// port and play DTMF keys through the sound card. Nothing comes back.
//
// A DTMF exchange is framed by its caller: KeyTransmitter(true); Sleep(M.TxTemp);
// SendUnlockCode(port); the commands, each ended by the terminator; SendLockCode();
// KeyTransmitter(false).

#include <QString>

namespace kvx {

// Shortest silence between two keys whatever M.DTMFDigitDelay says: two equal keys with less
// between them run together at the controller's decoder.
inline constexpr int MinimumKeyGapMs = 50;

// True keys the transmitter: opens the serial port on COM M.DTMFComPort with DTR raised
// (M.WhichSend = 1) or RTS raised (otherwise), the other line low; keying a keyed transmitter
// only applies the lines again. False drops both lines and closes the port, after whatever was
// played has been heard. M.PortError is false afterwards, or true after the
// "Com Port for PTT Port Error" box when the port could not be opened or a line could not be
// raised (the port is then closed again: nothing may be played) or dropped (the transmitter
// may still be on the air).
void KeyTransmitter(bool on);

// Waits M.DTMFDigitDelay ms (at least MinimumKeyGapMs), then sounds the key for 0.1 s: "0" to
// "9", "*", "#", "A" to "D", or the codes "11" to "16" for "*", "#", "A" to "D". Any other
// text sounds nothing. Yields to the event loop afterwards. In a transmission the sound output
// has cut (the sound server ran dry in it) the key is refused at once, without the wait.
void PlayDTMFDigit(const QString& key);

// Every character as one key, upper-cased.
void SendDigitsDTMF(const QString& keys);

// In DTMF mode (M.ComPort = 0): port p's unlock code (blanks trimmed), key by key, then the
// terminator. Nothing in serial mode. The port text must be "1" to "3" (KvxError otherwise).
void SendUnlockCode(const QString& port);
void SendUnlockCode(int port);

// The lock code as stored, key by key, then the terminator.
void SendLockCode();

// The low and high tone of a key as PlayDTMFDigit takes it; false for any other text.
bool DTMFTonePair(const QString& key, int* low, int* high);

} // namespace kvx
