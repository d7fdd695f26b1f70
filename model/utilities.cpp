/*
 * Trims paths to file names and plays one sound at a time.
 */
#include "model/utilities.h"

#include "model/seams/audio.h"

namespace kvx {

QString FileNameFromPath(const QString& path) {
    // Without a separator both searches give -1, so mid(0) keeps everything.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

bool PlayWavFile(const QString& fileName) {
    if (audio().isPlaying()) return false;
    return audio().playFile(fileName);
}

} // namespace kvx
