#pragma once
// Small utilities shared by the windows.

#include <QString>

namespace kvx {

// The text after the last "/" or "\" of the path; the whole path when it holds neither;
// "" for a path that ends in a separator.
QString FileNameFromPath(const QString& path);

// Plays a sound file through the audio seam and returns when it has finished. False when
// the file could not be played or another sound is still playing; no default sound is
// played instead.
bool PlayWavFile(const QString& fileName);

} // namespace kvx
