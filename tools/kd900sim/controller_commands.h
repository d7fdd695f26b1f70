#pragma once
// The controller's command set, as the simulator holds each received line against it. The
// simulator answers "-" to a line that is no command, as the controller does, so that a line
// the program garbles or cuts short fails the tests that send it instead of passing unseen.

#include <QByteArrayView>

namespace kd900sim {

// The most keys a command line holds; the longest the program sends (a voice identification of
// 22 words) is well below it.
inline constexpr qsizetype LongestCommand = 160;

// True when the line (without its CR) is a command of the controller:
// - a command of the program's command catalogue (link/command_set.h), whole: its context
//   digit (1 to 3, or none for a line of its own such as the reset), the command's code and
//   every fixed key and separator of its form, its element numbers within their range (the
//   port of a per-port command the same as its context digit), and each value in DTMF keys
//   (0 to 9, A to D, * and #, any number of them: whether a value is in its range is the
//   controller's business and is not judged here); a command of one spelling (the reset, the
//   erase commands) may be ended by one more key, as the macro editor ends the erase commands
//   with the terminator;
// - the download's requests "1SendEram", "1SendRTCEram", "1SendAPEram" and its
//   acknowledgements "OK", "r" and "o";
// - the DVR's erase and record of track 1 to 19 ("1*7002" and "1*7001" with the track) and its
//   "G" and "S";
// - a command typed at the controller's console: "999" and keys, as Manual Data Send sends;
// - `lockLine`, the controller's lock code and terminator as the dumps end with them, when it
//   is not empty.
bool IsControllerCommand(QByteArrayView line, QByteArrayView lockLine = {});

// Reads the program's command catalogue into the forms the check uses, once for the process. The
// simulator calls it as it is made, so that the first line it reads does not wait for it.
void PrepareCommandCheck();

} // namespace kd900sim
