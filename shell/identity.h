#pragma once
// The version as the start window and the About box show it.

#include <QString>

namespace kvx {

// "Version 7.0.2"
QString DisplayedVersion();

} // namespace kvx
