#pragma once
// The serial line to the controller: open the port with the controller's line settings, write
// one command line, wait for the one-character acknowledgement. Every operation that talks to
// the controller over the cable goes through these three; outcomes are left in M.PortError and
// M.CommError for the caller to test after each call.

#include <QString>

namespace kvx {

// Makes sure the port is open on COM M.ComPort (an open port is left as it is), writes one
// CR, waits M.SerialDelay ms and clears M.PortError. When the port cannot be opened (or the
// CR cannot be written) it shows the "Serial Port Error" box, sets M.PortError and leaves the
// port closed.
void OpenSerialPort();

// Writes the text (Latin-1, no line end added) when the port is open, then waits
// M.SerialDelay ms. Whatever the controller sent before is thrown away first: a reply that
// arrived before a line was written cannot be the answer to it.
void SendStr(const QString& text);

// Waits for the controller's answer to the line just written. "+" clears M.CommError; "-", no
// answer within three periods of three serial-timer ticks, or a closed port set it, after the
// "KD900 Communications Error" box (no box for a closed port when M.PortError already told the
// user). The command text is shown in the box, access codes masked. It yields to the event
// loop at least once, however fast the answer comes, so the windows answer between lines.
void CheckInput(const QString& command);

// Throws away every byte received and not yet taken, before a line whose answer will be
// read is written. Throws KvxError when the device has failed.
void DiscardInput();

// The command as the communications error box shows it: the code carried by an unlock, lock
// or terminator command is replaced by one "*" per character.
QString MaskAccessCode(const QString& command);

// One take of the port's input: every character received since the previous take, as Latin-1
// text, "" when none. When nothing is waiting it first waits up to waitMs for bytes, returning
// as soon as some arrive. Throws KvxError when the device has failed.
QString ReadInput(int waitMs = 0);

// The text without the "+" answers and line ends at its head: late answers to lines written
// before, come ahead of what the line just written brings.
QString WithoutLateAnswers(const QString& text);

// How long one pass of a reply wait waits for bytes before it yields again.
inline constexpr int PollSliceMs = 10;

} // namespace kvx
