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

// What went wrong with the device behind COM n, for the port boxes: "COM5 is /dev/ttyS0: "
// and the reason, found on the device itself where it can be: no such device; permission
// denied (with the group the user must belong to, usually "dialout"); with `keying`, a device
// whose modem-control lines cannot be set (a pseudo-terminal has none); otherwise the
// system's reason as the port gave it. "" for a number no device stands behind.
enum class PortUse { Open, Keying };
QString PortDeviceLine(int n, const QString& systemReason, PortUse use = PortUse::Open);

// The text of a box that reports a port that could not be opened: the first line, the device
// line (when not empty), then the likely causes (the second naming the menu where the port is
// chosen) and the closing advice, joined with CR LF.
QString PortOpenFailureText(const QString& firstLine, const QString& deviceLine,
                            const QString& wrongPortCause);

} // namespace kvx
