#include "shell/settings_file.h"

#include "model/seams/errors.h"
#include "storage/ini.h"
#include "storage/program_settings.h"

namespace kvx {

bool WriteDatabaseSetting(const QString& section, const QString& key, const QString& value,
                          const QString& databaseFile) {
    if (WriteSetting(section, key, value, databaseFile, IniKind::Database) == Success) return true;
    ReportUnwritableFile(databaseFile);
    return false;
}

} // namespace kvx
