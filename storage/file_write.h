#pragma once
// The database writer: the whole settings model, key registry order, into M.DatFileName.

#include <QString>

namespace kvx {

// The value written for the firmware conversion marker, whatever the model holds.
inline constexpr const char* ConvertedMarker = "7.02";

// Writes every key of the model into M.DatFileName: existing keys keep their place, new ones go
// to the end of their section, keys the writer does not write stay as they are. The file is
// built in memory and replaces the old one in one step, so a failed save leaves it as it was.
// Before writing, a tail-message macro "0" becomes "90" and an empty message macro
// "NONE STORED" in the model too. Success: DataSaved becomes True. Failure: one box says that
// the save failed, why (the system's reason, such as "No space left on device"), and that the
// file on disk was not changed; DataSaved becomes False. Shows the wait window while it runs.
// Returns Success or Failure.
int FileWrite();

} // namespace kvx
