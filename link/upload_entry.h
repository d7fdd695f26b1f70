#pragma once
// The upload menu item "Upload to KD900" (and its toolbar button): checks that a database is
// loaded and matches this program's firmware, asks the controller for its firmware version
// over the serial link, and opens the upload window for firmware 7.02 or later. By radio no
// version can come back: the window opens after the database's version check.

#include <QString>
#include <functional>

namespace kvx {

struct UploadEntryHooks {
    // The main window's unapplied-changes guard: non-zero stops the upload.
    std::function<int()> checkUnappliedChanges;
    // Shows the upload window modally and returns when it has closed.
    std::function<void()> showUpdate;
};

void mnuKD900Upload_Click(const UploadEntryHooks& hooks);

} // namespace kvx
