#pragma once
// The controller's command set, as the simulator holds each received line against it. The
// simulator answers "-" to a line that is no command, as the controller does, so that a line
// the program garbles fails the tests that send it instead of passing unseen.

#include <QByteArrayView>

namespace kd900sim {

// The most keys a command line holds; the longest the program sends (a voice identification of
// 22 words) is well below it.
inline constexpr qsizetype LongestCommand = 160;

// True when the line (without its CR) is a command of the controller:
// - a request it answers by its words: "1GetVersion", "1SendEram", "1SendRTCEram",
//   "1SendAPEram", the dump acknowledgements "OK", "r" and "o", and the DVR's "G" and "S";
// - the reset, "8*95420";
// - a context digit (the port the command is given on, 1 to 3) followed by one of the
//   controller's command codes and its value, in DTMF keys only (0 to 9, A to D, * and #):
//   a "*" code, a remote base line ("**", the remote base prefix and the memory's data), a
//   port switch (port, switch 10 to 22, value), a meter alarm enable (1600, meter, value), the
//   autopatch mute (270) or macro subset enable (280) with their value, or a logic alarm
//   enable (alarm 1 to 5, 91, value);
// - a command typed at the controller's console: "999" and keys, as the manual sender sends;
// - a lock code with its terminator (at most 5 keys), as the dumps end.
// Whether a value is in its range is the controller's business and is not judged here.
bool IsControllerCommand(QByteArrayView line);

} // namespace kd900sim
