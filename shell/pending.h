#pragma once
// TEMPORARY: stand-ins for services other parts of the program are still landing.
// Removed as each lands.

#include <QString>
#include <exception>

namespace kvx {

void FileLoad();
int FileWrite();

} // namespace kvx
