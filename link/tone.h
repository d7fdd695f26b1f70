#pragma once
// Two sine tones sounded together through the sound card, as every DTMF key and the
// courtesy-tone preview are played.

namespace kvx {

// Sounds both frequencies (Hz; 0 is sounded as 1 Hz) for the given time and returns when the
// sound has ended. A sound still playing is stopped first.
void PlayDualTone(int frequency1, int frequency2, double seconds);

// How many tones the sound card has refused since the program started: a caller that must know
// whether its keys went on the air compares the count before and after.
int RefusedTones();

} // namespace kvx
