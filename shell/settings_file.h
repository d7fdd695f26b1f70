#pragma once
// The program's own settings file, kvx.ini in the program folder, read and written key by
// key. A write that cannot be made is told to the user, never lost silently.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace kvx {

// kvx.ini in the program folder.
QString SettingsFile();

// A key of kvx.ini, trimmed; "" when it or the file is missing.
QString ReadProgramSetting(const QString& section, const QString& key);

// Writes one key of kvx.ini; false (after a box saying so) when it could not be written.
bool WriteProgramSetting(const QString& section, const QString& key, const QString& value);

// Writes several keys of kvx.ini in one replacement of the file, with one box on failure.
bool WriteProgramSettings(const QString& section,
                          const std::vector<std::pair<QString, QString>>& keysAndValues);

// Writes one key of the open database file; false (after a box saying so) when it could not.
bool WriteDatabaseSetting(const QString& section, const QString& key, const QString& value,
                          const QString& databaseFile);

} // namespace kvx
