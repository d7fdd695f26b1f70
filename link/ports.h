#pragma once
// COM port numbers and the device paths behind them. Menus and messages keep "COM1" to
// "COM8"; kvx.ini section "Ports" (keys "COM1" to "COM8") names the device of each, and a
// missing key gives its default from kvx.ini's table: the usual USB adapters first, the
// motherboard ports last.

#include <QString>

namespace kvx {

inline constexpr int FirstComPort = 1;
inline constexpr int LastComPort = 8;

// The device path of COM n from kvx.ini, else its default; "" for a number outside 1 to 8,
// which no device stands behind.
QString ComPortDevicePath(int n);

// The text of a box that reports a port that could not be opened: the first line, then the
// likely causes (the second naming the menu where the port is chosen) and the closing advice,
// joined with CR LF.
QString PortOpenFailureText(const QString& firstLine, const QString& wrongPortCause);

} // namespace kvx
