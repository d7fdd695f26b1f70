/*
 * Drives the program's own load and save on one scratch file, passing path and mode through the
 * global model M and returning failures as text.
 */
#include "fuzz/load_run.h"

#include "model/settings_model.h"
#include "model/tables/program_init.h"
#include "storage/file_load.h"
#include "storage/file_write.h"

#include <QFile>

namespace kvx::fuzz {

LoadRun::LoadRun() {
    // The load's error.log goes to the program folder.
    qputenv("KVX_HOME", home.path().toLocal8Bit());
    dat = home.filePath(QStringLiteral("fuzz.dat"));
    InitProgram();
    // A program end only sets a flag, which load reads once FileLoad returns; the captured pointer
    // stays valid because loadRun's instance is static.
    setProgramEnd([this] { ended = true; });
}

QString LoadRun::load(const QByteArray& answers, std::optional<QString> typed, bool download) {
    ui.script(answers, std::move(typed));
    // The instance is reused, so a flag left from an earlier load would fail this one.
    ended = false;
    M.DatFileName = dat;
    M.DownloadMode = download;
    FileLoad();
    if (ended) return QStringLiteral("the load ended the program: ") + ui.texts.join(u'\n');
    return {};
}

LoadRun& loadRun() {
    static LoadRun run;
    return run;
}

QString SaveAndReloadDownload() {
    LoadRun& run = loadRun();
    // Earlier runs use the same path, so an old file could otherwise be there.
    QFile::remove(run.dat);
    M.DatFileName = run.dat;
    run.ui.script({}, std::nullopt);
    if (FileWrite() != Success)
        return QStringLiteral("the decoded configuration could not be saved: ") +
               run.ui.texts.join(u'\n');
    if (QString e = run.load({}, std::nullopt, true); !e.isEmpty())
        return QStringLiteral("reload: ") + e;
    // An abandoned load also returns an empty string, so only this flag shows that the file was
    // loaded.
    if (!M.DatFileLoaded) return QStringLiteral("the saved download did not load");
    return {};
}

} // namespace kvx::fuzz
