/*
 * Obtains a configuration and turns it into the dumps the simulator sends. The configuration comes
 * from the program's own loader run on a copy, from a raw read of the file, or from a nearly empty
 * database that is passed through the same loader for its defaults. ServeConfiguration() then
 * encodes it and hands the records to the Simulator. Loading replaces the process-wide model, user
 * interaction and program folder for its duration, so nothing else may use them meanwhile.
 */
#include "tools/kd900sim/memory_image.h"

#include "download/eram_decoder.h"
#include "download/option_decoders.h"
#include "model/key_registry.h"
#include "model/regular_file.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "model/system_error.h"
#include "model/tables/init_ids.h"
#include "model/tables/program_init.h"
#include "model/text.h"
#include "storage/factory_codes.h"
#include "storage/file_load.h"
#include "storage/ini.h"
#include "storage/program_settings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace kd900sim {

namespace {

using kvx::ControllerSettings;

// The encoders and the loader need the program's tables. An empty Vocabulary is the sign that they
// are not filled yet, so repeated calls, or a call in a program already set up, do nothing.
void ensureTables() {
    if (kvx::Vocabulary.count() == 0) kvx::InitProgram();
}

// The loader's questions answered without a person: every question No, every notice taken.
// What would stop the load (a system error) is printed, so nothing fails unseen; its findings
// are in its error.log.
class AnswersItself final : public kvx::UserInteraction {
public:
    // Picks the refusing answer of each button set, for instance No for YesNoCancel and Cancel for
    // RetryCancel. Answering Retry could bring the same box back without end, with nobody there to
    // stop it.
    kvx::Answer messageBox(const kvx::MessageBoxRequest& r) override {
        // The box's title is the only sign that the load found something. It must match the
        // loader's wording exactly, or LoadConfiguration() hands back empty findings.
        if (r.title == QLatin1String("DAT File Errors")) reported = true;
        if (r.title == QLatin1String(kvx::SystemErrorTitle))
            std::fprintf(stderr, "kd900sim: %s\n%s\n", qPrintable(r.title), qPrintable(r.text));
        switch (r.buttons) {
        case kvx::Buttons::OK:
            return kvx::Answer::OK;
        case kvx::Buttons::OKCancel:
        case kvx::Buttons::RetryCancel:
            return kvx::Answer::Cancel;
        case kvx::Buttons::AbortRetryIgnore:
            return kvx::Answer::Abort;
        case kvx::Buttons::YesNoCancel:
        case kvx::Buttons::YesNo:
            return kvx::Answer::No;
        }
        return kvx::Answer::Cancel;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString chooseOpenFile(const kvx::FileChoice&) override { return {}; }
    QString chooseSaveFile(const kvx::FileChoice&) override { return {}; }
    void beep() override {}
    void yield() override {}
    bool openInViewer(const QString&) override { return false; }

    bool reported = false; // the loader's closing report of its findings was shown
};

// The program's configuration put back as it was found however the scope is left: the loader
// works on the process-wide model.
class ModelKept {
public:
    // Copies the whole model, and the destructor writes it back, also when an exception leaves the
    // scope.
    ModelKept() : saved_(std::make_unique<kvx::SettingsModel>(kvx::M)) {}
    ~ModelKept() { kvx::M = *saved_; }
    ModelKept(const ModelKept&) = delete;
    ModelKept& operator=(const ModelKept&) = delete;

private:
    std::unique_ptr<kvx::SettingsModel> saved_;
};

// A file that cannot be opened gives the same empty bytes as an empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The loader run on `source` as the program would run it, in a folder of its own: a copy of the
// file, and a kvx.ini holding only the factory access codes the program folder gives.
bool LoadConfiguration(const QString& source, kvx::SettingsModel& into, QString* findings) {
    ensureTables();
    // The codes as the program would fall back on them, read before the folder changes.
    const kvx::FactoryCodes codes = kvx::ReadFactoryCodes();
    // The folder and its contents are deleted when this object goes, so the loader's log has to be
    // read before the function returns.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "kd900sim: no folder to load %s in: %s\n", qPrintable(source),
                     qPrintable(folder.errorString()));
        return false;
    }
    QFile in;
    QString why;
    // Sets `why` for a failure of the system; the three outcomes told apart below get fixed words
    // instead.
    const kvx::FileOpen opened = kvx::OpenRegularForReading(in, source, kvx::LargestIniFile, &why);
    if (opened != kvx::FileOpen::Opened) {
        if (opened == kvx::FileOpen::Missing)
            why = QStringLiteral("no such file");
        else if (opened == kvx::FileOpen::NotRegular)
            why = kvx::NotRegularFileWords();
        else if (opened == kvx::FileOpen::TooLarge)
            why = kvx::TooLargeWords();
        std::fprintf(stderr, "kd900sim: cannot read %s: %s\n", qPrintable(source), qPrintable(why));
        return false;
    }
    const QString dat = folder.filePath(QStringLiteral("served.dat"));
    if (!kvx::ReplaceFileContent(dat, in.readAll(), &why)) {
        std::fprintf(stderr, "kd900sim: cannot copy %s: %s\n", qPrintable(source), qPrintable(why));
        return false;
    }

    // Stays false when the folder cannot be written, so that case prints its own message and then
    // the general one after the block.
    bool loaded = false;
    {
        // Declared first in the block and so destroyed last: the model is put back after the
        // program folder and the user interaction have been released.
        const ModelKept model;
        AnswersItself answers;
        const kvx::UiInUse asked(answers);
        // Must stand before factory.write(), which writes to the program folder: without it the
        // codes would land in the user's own kvx.ini.
        const kvx::ProgramFolderAt home(folder.path());
        kvx::ProgramSettingsChange factory;
        // Ports count from 1 in the settings and from 0 in the array, so port 3 takes
        // portUnlock[2].
        for (int p = 1; p <= 3; ++p)
            factory.set(kvx::ProgramSetting::FactoryUnlock, codes.portUnlock[p - 1], p);
        factory.set(kvx::ProgramSetting::FactoryLock, codes.lock)
            .set(kvx::ProgramSetting::FactoryTerminator, codes.terminator)
            .set(kvx::ProgramSetting::FactoryAnswerCode, codes.answerCode);
        // The firmware check is the program's, not the controller's: the file's own version
        // passes it, and a file without one is a controller of the default firmware.
        const QString version = QStringLiteral("Version");
        const QString firmwareKey = QStringLiteral("FirmwareVersion");
        QString firmware = kvx::ReadSetting(version, firmwareKey, dat);
        if (firmware.isEmpty()) {
            firmware = QString::fromLatin1(DefaultFirmware);
            // A failed write empties the version, so the test below catches it together with a
            // failed write of the codes.
            if (kvx::WriteSetting(version, firmwareKey, firmware, dat) != 0) firmware.clear();
        }
        if (!factory.write() || firmware.isEmpty()) {
            std::fprintf(stderr, "kd900sim: cannot write in %s\n", qPrintable(folder.path()));
        } else {
            // Starts from a blank model, so that nothing loaded earlier in this process shows
            // through in the result.
            kvx::M = kvx::SettingsModel{};
            kvx::M.ProgramVersion = kvx::ProgramVersionText();
            kvx::M.SupportedFirmwarePrefix = firmware;
            kvx::M.DatFileName = dat;
            kvx::FileLoad();
            loaded = kvx::M.DatFileLoaded;
            // The result has to be copied out before the block ends, when ModelKept overwrites
            // kvx::M. For the same reason `into` must not be kvx::M itself.
            if (loaded) into = kvx::M;
            // The log names the file the user gave, not its copy.
            if (findings)
                *findings = loaded && answers.reported
                                ? QString::fromLatin1(fileBytes(kvx::M.ErrorLogPath))
                                      .replace(dat, QFileInfo(source).absoluteFilePath())
                                : QString();
        }
    }
    if (!loaded) std::fprintf(stderr, "kd900sim: %s did not load\n", qPrintable(source));
    return loaded;
}

QList<QByteArray> EncodeMainImage(const ControllerSettings& s) {
    ensureTables();
    const QByteArray bytes = kvx::EncodeEramImage(s);
    QList<QByteArray> lines;
    lines.reserve(bytes.size());
    // The index is the address: a third byte of 65 becomes "2,65". The cast keeps the value within
    // 0 to 255; where char is signed, a byte of 200 would otherwise be written as -56.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        lines.append(QByteArray::number(i) + ',' +
                     QByteArray::number(static_cast<unsigned char>(bytes[i])));
    return lines;
}

// These records already carry their line ends and go to setRecords() as they are, while the main
// image's lines get theirs in setMainImage().
QList<QByteArray> EncodeRtcRecords(const ControllerSettings& s) {
    ensureTables();
    return kvx::EncodeRTCRecords(s);
}

QList<QByteArray> EncodeApRecords(const ControllerSettings& s) {
    ensureTables();
    return kvx::EncodeAutopatchRecords(s);
}

void ServeMainImage(Simulator& sim, const ControllerSettings& settings) {
    const QList<QByteArray> image = EncodeMainImage(settings);
    sim.setMainImage(image);
    QByteArray text;
    // The decoder reads a download as it comes over the line, so the text is built with the same
    // line ends that setMainImage() adds.
    for (const QByteArray& line : image) text += line + "\r\n";
    QBuffer in(&text);
    in.open(QIODevice::ReadOnly);
    auto read = std::make_unique<kvx::SettingsModel>();
    QString location;
    // Decoding the image just made gives the codes as its fields hold them, which can be shorter
    // than those in the settings where a value was cut to fit.
    try {
        kvx::DecodeEramImage(in, *read, location);
    } catch (...) {
        // The decoder may have filled part of the model before it threw; this overwrites the whole
        // controller part with the given settings.
        static_cast<ControllerSettings&>(*read) = settings;
    }
    sim.setAccessCodes(read->Lock.toLatin1(), read->Terminator.toLatin1());
}

void ServeConfiguration(Simulator& sim, const kvx::SettingsModel& settings) {
    ServeMainImage(sim, settings);
    // Without the RTC option the simulator's RTC records are left as they were. In a new simulator
    // there are none, so a request for that dump gets just the end marker.
    if (settings.HasRTC) sim.setRecords(Dump::RTC, EncodeRtcRecords(settings));
    sim.setRecords(Dump::AP, EncodeApRecords(settings));
}

bool ReadConfiguration(const QString& path, kvx::SettingsModel& into) {
    if (!QFile::exists(path)) return false;
    const auto doc = kvx::IniDocument::loadForUpdate(path, kvx::IniKind::Database);
    if (!doc) return false;
    // Walks the program's key registry and takes the entries of kind Setting. Fields of `into`
    // that no such key names, other than HasRTC, keep what the caller had in them.
    for (const kvx::KeyElement& e : kvx::KeysInWriteOrder(true)) {
        if (e.key->kind != kvx::KeyKind::Setting) continue;
        e.value(into) = doc->read(QString::fromLatin1(e.key->section), e.keyName());
    }
    // Just the exact text "1" means the board is present; an empty or any other value counts as
    // absent.
    into.HasRTC =
        doc->read(QStringLiteral("Version"), QStringLiteral("HasRTC")) == QStringLiteral("1");
    return true;
}

// Writes a database of two keys, the firmware version and HasRTC=1, and lets the loader fill in
// everything else. The temporary folder lives until LoadConfiguration() has returned, and that
// call reads the factory codes from the program folder itself.
bool FactoryConfiguration(kvx::SettingsModel& into) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "kd900sim: no folder for the factory configuration: %s\n",
                     qPrintable(folder.errorString()));
        return false;
    }
    const QString dat = folder.filePath(QStringLiteral("factory.dat"));
    const QString version = QStringLiteral("Version");
    if (kvx::WriteSetting(version, QStringLiteral("FirmwareVersion"),
                          QString::fromLatin1(DefaultFirmware), dat) != 0 ||
        kvx::WriteSetting(version, QStringLiteral("HasRTC"), QStringLiteral("1"), dat) != 0) {
        std::fprintf(stderr, "kd900sim: cannot write %s\n", qPrintable(dat));
        return false;
    }
    return LoadConfiguration(dat, into);
}

} // namespace kd900sim
