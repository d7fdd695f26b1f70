#pragma once
// The program's own settings file, kvx.ini in the program folder, read and written key by
// key. A write that cannot be made is told to the user, never lost silently. It holds the
// factory access codes: the program creates it readable by its owner only.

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

// Called once at start-up: when something other than a regular file stands where kvx.ini
// belongs, says so in a box and returns false. Every read then gives "" and every write fails
// with its box; the file is never opened, so nothing waits on a pipe.
bool CheckSettingsFile();

// Writes one key of the open database file; false (after a box saying so) when it could not.
bool WriteDatabaseSetting(const QString& section, const QString& key, const QString& value,
                          const QString& databaseFile);

} // namespace kvx
