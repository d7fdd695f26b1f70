#pragma once
// TEMPORARY: stand-ins for services other parts of the program are still landing.
// Removed as each lands.

#include <QString>
#include <exception>

namespace kvx {

void ShowSystemError(const std::exception& e, const QString& objectName,
                     const QString& procedureName, const QString& step, const QString& extraText);
QString FileNameFromPath(const QString& path);
void FileLoad();
int FileWrite();
void InitProgram();
void OpenSerialPort();
void SendStr(const QString& text);
inline constexpr int FirstComPort = 1;
inline constexpr int LastComPort = 8;
QString ComPortDevicePath(int n);

} // namespace kvx
