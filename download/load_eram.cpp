#include "download/load_eram.h"

#include "download/eram_decoder.h"
#include "download/option_decoders.h"
#include "download/progress_window.h"
#include "model/regular_file.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/settings_model.h"
#include "model/system_error.h"

#include <QFile>

namespace kvx {

namespace {

const QString ModuleName = QStringLiteral("LoadEram");

void showProgress(const QString& caption, ProgressLabel label) {
    ProgressWindow& w = progressWindow();
    w.showModeless();
    w.setCaption(caption);
    w.setBarVisible(false);
    ShowOnlyProgressLabel(w, label);
}

using RecordDecoder = void (*)(QIODevice&, SettingsModel&);

int loadOptionDump(const QString& path, const QString& caption, ProgressLabel label,
                   const QString& procedure, const QString& failureText, RecordDecoder decode) {
    int result = Failure;
    QFile dump;
    try {
        showProgress(caption, label);
        RequireOpened(OpenRegularForReading(dump, path), path);
        decode(dump, M);
        result = Success;
    } catch (...) {
        ShowSystemError(ModuleName, procedure, QString(), failureText);
    }
    dump.close();
    progressWindow().hide();
    return result;
}

} // namespace

int LoadEram(const QString& path) {
    int result = Failure;
    QString location = QStringLiteral("Setup");
    QFile image;
    QFile era;
    try {
        showProgress(QStringLiteral("Decoding ERAM"), ProgressLabel::DecodeController);
        DoEvents(); // let the window paint before the decode holds the thread
        location = QStringLiteral("Open File");
        RequireOpened(OpenRegularForReading(image, path), path);
        // Created empty, readable by its owner only like the dumps beside it.
        const QString eraPath = programFile(QStringLiteral("download.era"));
        RequireOpened(OpenRegularForWriting(era, eraPath), eraPath);
        DecodeEramImage(image, M, location);
        result = Success;
    } catch (...) {
        ShowSystemError(ModuleName, ModuleName, location,
                        QStringLiteral("Error in decoding download file"));
    }
    progressWindow().hide();
    image.close();
    era.close();
    return result;
}

int LoadAPEram(const QString& path) {
    return loadOptionDump(path, QStringLiteral("Decode AP"), ProgressLabel::DecodeAP,
                          QStringLiteral("LoadAPEram"),
                          QStringLiteral("Error in Autopatch download"), DecodeAutopatchRecords);
}

int LoadRTCEram(const QString& path) {
    return loadOptionDump(path, QStringLiteral("Decode RTC"), ProgressLabel::DecodingRTC,
                          QStringLiteral("LoadRTCEram"), QStringLiteral("Error in RTC download"),
                          DecodeRTCRecords);
}

} // namespace kvx
