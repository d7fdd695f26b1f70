#pragma once

namespace kvx {

// Sets the controller's calendar and clock from the computer's clock: "*5101" + mmddyy, then
// "*5100" + hhnnss (24-hour). Does nothing while M.CommError is set.
// Serial: the caller has opened the port; each line is acknowledged, the time line only after
// the date line was accepted; the port is closed at the end.
// DTMF: the caller has keyed the transmitter and unlocked port 1; both commands are played,
// then the lock code, and the transmitter is unkeyed. Nothing is played when the transmitter
// cannot be keyed (M.PortError), and nothing more once the sound output refuses a key.
// Returns 8 when a key was refused (the caller reports it), else 0: the serial outcome is in
// M.CommError and the keying's in M.PortError.
int SetControllerClock();

} // namespace kvx
