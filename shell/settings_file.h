#pragma once
// Keys the menus write into the open database file themselves (its options), with a box
// when the file cannot be written. kvx.ini's keys are storage/program_settings.h's.

#include <QString>

namespace kvx {

// Writes one key of the open database file; false (after a box saying so) when it could not.
bool WriteDatabaseSetting(const QString& section, const QString& key, const QString& value,
                          const QString& databaseFile);

} // namespace kvx
