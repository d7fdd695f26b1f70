#pragma once
// The program's identity, fixed at build time: title and version numbers, and the version
// texts built from them.

#include <QString>

namespace kvx {

inline constexpr int VersionMajor = 7;
inline constexpr int VersionMinor = 0;
inline constexpr int VersionRevision = 2;

// "Version 7.0.2": start window and About box.
QString DisplayedVersion();
// "7.02": one point after the major number, none between minor and revision.
QString ProgramVersionText();
// "70": a database's firmware version must begin with it.
QString SupportedFirmwarePrefixText();

} // namespace kvx
