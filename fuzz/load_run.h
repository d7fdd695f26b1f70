#pragma once
// A database in a program folder of its own, written and loaded with every box answered from
// a script: what the load check and the image check share.

#include "fuzz/fuzz_ui.h"

#include <QTemporaryDir>

namespace kvx::fuzz {

struct LoadRun {
    QTemporaryDir home;
    FuzzUi ui;
    bool ended = false;
    QString dat;

    LoadRun();
    // Loads the file; "" when the load ran to its end or was abandoned as the user asked.
    QString load(const QByteArray& answers, std::optional<QString> typed, bool download = false);
};

// The one of the process.
LoadRun& loadRun();

// The configuration in the model written as a download writes it, then loaded back; "" when
// it was written and loaded, else what went wrong.
QString SaveAndReloadDownload();

} // namespace kvx::fuzz
