/*
 * Keeps the list in order by moving or prepending paths: index 0 holds the newest, while callers
 * number items from 1.
 */
#include "shell/recent_files.h"

namespace kvx {

int RecentFiles::fUpdateFilesList(const QString& sFile) {
    if (sFile.trimmed().isEmpty()) return 0;
    const qsizetype found = entries_.indexOf(sFile); // exact, case-sensitive
    if (found == 0) return 0;
    if (found > 0) {
        entries_.move(found, 0);
        return 0;
    }
    entries_.prepend(sFile);
    // An eleventh path pushes out the oldest.
    if (entries_.size() > MaxEntries) entries_.removeLast();
    separatorVisible_ = true;
    return 0;
}

QString RecentFiles::item(int n) const {
    return n >= 1 && n <= count() ? entries_[n - 1] : QString();
}

} // namespace kvx
