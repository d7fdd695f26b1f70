/*
 * Sets up the program's tables once per process and brings the global model to its loader
 * defaults. LoadDefaults writes a database holding just the version keys and calls FileLoad on it,
 * so every other key is absent and gets defaulted.
 */
#include "tests/storage/storage_test_util.h"

#include "model/error_log.h"
#include "model/tables/program_init.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/test_home.h"

namespace kvx::test {

void InitProgramOnce() {
    static const bool done = [] {
        InitProgram();
        return true;
    }();
    (void)done;
}

QByteArray Dat(const QStringList& lines) {
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

void LoadDefaults(ScriptedUi& ui, const QString& datFile, bool hasRTC) {
    InitProgramOnce();
    writeBytes(datFile, Dat({QStringLiteral("[Version]"), QStringLiteral("FirmwareVersion=702"),
                             hasRTC ? QStringLiteral("HasRTC=1") : QStringLiteral("HasRTC=0")}));
    // Queued before the load because FileLoad shows the box while it runs.
    ui.answer(Answer::No); // the report box
    M.DatFileName = datFile;
    M.DownloadMode = false;
    FileLoad();
}

} // namespace kvx::test
