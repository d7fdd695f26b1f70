/*
 * Joins four bytes into one word and reinterprets it as a float; the text helpers below split the
 * same format into bits, exponent and fraction.
 */
#include "download/single_bits.h"

#include "download/decode_errors.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace kvx {

float BytesToSingle(const std::array<int, 4>& bytes) {
    std::uint32_t word = 0;
    // Starts at the last byte, the most significant: 0, 0, 128, 63 gives 0x3F800000, which is 1.0.
    for (int i = 3; i >= 0; --i) word = (word << 8) | static_cast<std::uint8_t>(bytes[i]);
    if ((word & 0x7F800000u) == 0x7F800000u) throw decodeError(DecodeError::Overflow);
    // Reinterpreting the bits is exact for every finite value, subnormals included.
    return std::bit_cast<float>(word);
}

QString ByteToBinary(int byte) {
    QString bits(8, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i)
        if (byte & (0x80 >> i)) bits[i] = QLatin1Char('1');
    return bits;
}

// For example "10000010" is 130, so the result is 2^3 = 8.
float ExponentFromBits(const QString& bits) {
    int e = 0;
    for (QChar c : bits) e = e * 2 + (c == QLatin1Char('1') ? 1 : 0);
    return std::ldexp(1.0f, e - 127);
}

float MantissaFromBits(const QString& exponentBits, const QString& fractionBits) {
    float m = exponentBits == QLatin1String("00000000") ? 0.0f : 1.0f;
    // Position 0 weighs one half: "11" followed by zeros gives 1.75 under a normal exponent.
    for (int i = 0; i < fractionBits.size(); ++i)
        if (fractionBits[i] == QLatin1Char('1')) m += std::ldexp(1.0f, -(i + 1));
    return m;
}

} // namespace kvx
