/*
 * Hands one key to the INI writer as a database setting and reduces the result to a bool,
 * reporting the writer's reason on failure.
 */
#include "shell/settings_file.h"

#include "model/seams/errors.h"
#include "storage/ini.h"
#include "storage/program_settings.h"

namespace kvx {

bool WriteDatabaseSetting(const QString& section, const QString& key, const QString& value,
                          const QString& databaseFile) {
    QString why;
    if (WriteSetting(section, key, value, databaseFile, IniKind::Database, &why) == Success)
        return true;
    ReportUnwritableFile(databaseFile, why);
    return false;
}

} // namespace kvx
