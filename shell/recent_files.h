#pragma once
// The recent-files list at the end of the File menu: at most ten database paths, most
// recent first, each shown exactly as it was passed in. Entries leave the list only by
// being pushed off its end.

#include <QString>
#include <QStringList>

namespace kvx {

class RecentFiles {
public:
    static constexpr int MaxEntries = 10;

    // Puts sFile at the top of the list (an exact, case-sensitive match moves up instead of
    // being added twice); a blank path changes nothing. Always returns 0.
    int fUpdateFilesList(const QString& sFile);

    const QStringList& entries() const { return entries_; }
    int count() const { return static_cast<int>(entries_.size()); }
    // Caption of item n (1 = most recent), "" past the end.
    QString item(int n) const;

    // The separator above the list: hidden at start, shown from the first entry on.
    bool separatorVisible() const { return separatorVisible_; }
    void hideSeparator() { separatorVisible_ = false; }

private:
    QStringList entries_;
    bool separatorVisible_ = false;
};

} // namespace kvx
