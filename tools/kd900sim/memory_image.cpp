#include "tools/kd900sim/memory_image.h"

#include "download/eram_decoder.h"
#include "download/option_decoders.h"
#include "model/key_registry.h"
#include "model/seams/interaction.h"
#include "model/tables/init_ids.h"
#include "model/tables/program_init.h"
#include "model/text.h"
#include "storage/factory_codes.h"
#include "storage/file_load.h"
#include "storage/ini.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace kd900sim {

namespace {

using kvx::ControllerSettings;

void ensureTables() {
    if (kvx::Vocabulary.count() == 0) kvx::InitProgram();
}

// The loader's questions answered without a person: every question No, every notice taken.
// What would stop the load (a system error) is printed, so nothing fails unseen.
class AnswersItself final : public kvx::UserInteraction {
public:
    kvx::Answer messageBox(const kvx::MessageBoxRequest& r) override {
        if (r.icon == kvx::Icon::Critical)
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
};

// Points the program folder somewhere else for as long as it lives.
class ProgramFolderAt {
public:
    explicit ProgramFolderAt(const QString& folder)
        : had_(qEnvironmentVariableIsSet(Name)), previous_(qgetenv(Name)) {
        qputenv(Name, QFile::encodeName(folder));
    }
    ~ProgramFolderAt() {
        if (had_)
            qputenv(Name, previous_);
        else
            qunsetenv(Name);
    }
    ProgramFolderAt(const ProgramFolderAt&) = delete;
    ProgramFolderAt& operator=(const ProgramFolderAt&) = delete;

private:
    static constexpr const char* Name = "KVX_HOME";
    bool had_;
    QByteArray previous_;
};

// Writes one key of the registry into a database file.
bool writeKey(const char* stem, int index, const QString& value, const QString& file) {
    const kvx::DatabaseKey* key = kvx::FindKey(stem);
    return key && kvx::WriteSetting(QString::fromLatin1(key->section), key->keyName(index), value,
                                    file) == 0;
}

} // namespace

QList<QByteArray> EncodeMainImage(const ControllerSettings& s) {
    ensureTables();
    const QByteArray bytes = kvx::EncodeEramImage(s);
    QList<QByteArray> lines;
    lines.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        lines.append(QByteArray::number(i) + ',' +
                     QByteArray::number(static_cast<unsigned char>(bytes[i])));
    return lines;
}

QList<QByteArray> EncodeRtcRecords(const ControllerSettings& s) {
    ensureTables();
    return kvx::EncodeRTCRecords(s);
}

QList<QByteArray> EncodeApRecords(const ControllerSettings& s) {
    ensureTables();
    return kvx::EncodeAutopatchRecords(s);
}

void ServeConfiguration(Simulator& sim, const kvx::SettingsModel& settings) {
    sim.setMainImage(EncodeMainImage(settings));
    if (settings.HasRTC) sim.setRecords(Dump::RTC, EncodeRtcRecords(settings));
    sim.setRecords(Dump::AP, EncodeApRecords(settings));
}

bool ReadConfiguration(const QString& path, kvx::SettingsModel& into) {
    if (!QFile::exists(path)) return false;
    const auto doc = kvx::IniDocument::loadForUpdate(path, kvx::IniKind::Database);
    if (!doc) return false;
    for (const kvx::KeyElement& e : kvx::KeysInWriteOrder(true)) {
        if (e.key->kind != kvx::KeyKind::Setting) continue;
        e.value(into) = doc->read(QString::fromLatin1(e.key->section), e.keyName());
    }
    into.HasRTC =
        doc->read(QStringLiteral("Version"), QStringLiteral("HasRTC")) == QStringLiteral("1");
    return true;
}

} // namespace kd900sim

namespace kd900sim {

bool FactoryConfiguration(kvx::SettingsModel& into) {
    ensureTables();
    // The codes as the program would fall back on them, read before the folder changes.
    const kvx::FactoryCodes codes = kvx::ReadFactoryCodes();
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "kd900sim: no folder for the factory configuration: %s\n",
                     qPrintable(folder.errorString()));
        return false;
    }
    const QString dat = folder.filePath(QStringLiteral("factory.dat"));
    const QString firmware = QString::fromLatin1(DefaultFirmware);
    bool written = kvx::WriteSetting(QStringLiteral("Version"), QStringLiteral("FirmwareVersion"),
                                     firmware, dat) == 0 &&
                   kvx::WriteSetting(QStringLiteral("Version"), QStringLiteral("HasRTC"),
                                     QStringLiteral("1"), dat) == 0;
    for (int p = 1; p <= 3; ++p)
        written = written && writeKey("CurrentPortUnlock", p, codes.portUnlock[p - 1], dat);
    written = written && writeKey("Lock", 1, codes.lock, dat) &&
              writeKey("Terminator", 1, codes.terminator, dat) &&
              writeKey("AnswerCode", 1, codes.answerCode, dat);
    if (!written) {
        std::fprintf(stderr, "kd900sim: cannot write %s\n", qPrintable(dat));
        return false;
    }

    auto saved = std::make_unique<kvx::SettingsModel>(kvx::M);
    kvx::UserInteraction& previousUi = kvx::ui();
    AnswersItself answers;
    kvx::setUi(&answers);
    {
        const ProgramFolderAt home(folder.path());
        kvx::M = kvx::SettingsModel{};
        kvx::M.ProgramVersion = kvx::ProgramVersionText();
        kvx::M.SupportedFirmwarePrefix = kvx::SupportedFirmwarePrefixText();
        kvx::M.DatFileName = dat;
        kvx::FileLoad();
    }
    kvx::setUi(&previousUi);
    const bool loaded = kvx::M.DatFileLoaded;
    if (loaded) into = kvx::M;
    kvx::M = *saved;
    if (!loaded) std::fprintf(stderr, "kd900sim: the factory configuration did not load\n");
    return loaded;
}

} // namespace kd900sim
