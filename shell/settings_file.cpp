#include "shell/settings_file.h"

#include "model/seams/errors.h"
#include "model/seams/interaction.h"
#include "model/seams/programfolder.h"
#include "storage/ini.h"
#include "model/regular_file.h"

namespace kvx {

namespace {

void reportUnwritable(const QString& file) {
    const QString advice =
        IsNonRegularFile(file)
            ? QStringLiteral("It is ") + NotRegularFileWords() + QLatin1Char('.')
            : QStringLiteral("Check that the folder exists and that you may write to it.");
    MsgBox(QStringLiteral("The file could not be written:") + QStringLiteral("\r\n") + file +
               QStringLiteral("\r\n\r\n") + advice,
           Buttons::OK, Icon::Exclamation, QStringLiteral("File Write Error"));
}

} // namespace

QString SettingsFile() {
    return programFile(QStringLiteral("kvx.ini"));
}

QString ReadProgramSetting(const QString& section, const QString& key) {
    return ReadSetting(section, key, SettingsFile(), IniKind::ProgramSettings);
}

bool WriteProgramSetting(const QString& section, const QString& key, const QString& value) {
    const QString file = SettingsFile();
    if (WriteSetting(section, key, value, file, IniKind::ProgramSettings) == Success) return true;
    reportUnwritable(file);
    return false;
}

bool WriteProgramSettings(const QString& section,
                          const std::vector<std::pair<QString, QString>>& keysAndValues) {
    const QString file = SettingsFile();
    // A file that exists but cannot be read is not replaced by these keys alone.
    std::optional<IniDocument> doc = IniDocument::loadForUpdate(file, IniKind::ProgramSettings);
    bool ok = doc.has_value();
    if (ok)
        for (const auto& [key, value] : keysAndValues) ok = doc->write(section, key, value) && ok;
    if (ok && doc->save(file)) return true;
    reportUnwritable(file);
    return false;
}

bool CheckSettingsFile() {
    const QString file = SettingsFile();
    if (!IsNonRegularFile(file)) return true;
    MsgBox(QStringLiteral("The settings file is not used:") + QStringLiteral("\r\n") + file +
               QStringLiteral("\r\n\r\n") + QStringLiteral("It is ") + NotRegularFileWords() +
               QStringLiteral(".") + QStringLiteral("\r\n\r\n") +
               QStringLiteral("KVX starts with its default settings and cannot keep your "
                              "settings until it is removed."),
           Buttons::OK, Icon::Exclamation, QStringLiteral("Settings File Error"));
    return false;
}

bool WriteDatabaseSetting(const QString& section, const QString& key, const QString& value,
                          const QString& databaseFile) {
    if (WriteSetting(section, key, value, databaseFile, IniKind::Database) == Success) return true;
    reportUnwritable(databaseFile);
    return false;
}

} // namespace kvx
