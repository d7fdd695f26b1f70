#pragma once
// Analog set points are stored in the controller as IEEE 754 single-precision numbers, least
// significant byte first. These turn the four bytes back into the number.

#include <QString>
#include <array>

namespace kvx {

// Byte 1 is the least significant. An exponent of all ones (infinity, not-a-number) cannot
// stand for a set point: run-time error "Overflow".
float BytesToSingle(const std::array<int, 4>& bytes);

// The byte's eight bits, most significant first, as "0"/"1" characters.
QString ByteToBinary(int byte);
// 2 raised to (the 8-bit value - 127).
float ExponentFromBits(const QString& bits);
// The 23 fraction bits as a sum of 2^-i, plus the hidden 1 unless the exponent is all zeros.
float MantissaFromBits(const QString& exponentBits, const QString& fractionBits);

} // namespace kvx
