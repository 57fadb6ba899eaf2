// What the two file formats share: four-byte fields, numbers stored least
// significant byte first, and four-character codes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quarnel {

// Four bytes as they stand in a file: a field of the sample header, a
// 32-bit number, or a four-character code.
using FourBytes = std::array<std::uint8_t, 4>;

// Both file formats store numbers least significant byte first; these work
// the same whatever the byte order of the host.
inline std::uint32_t load_le32(std::span<const std::uint8_t, 4> b)
{
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline FourBytes store_le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

inline std::array<std::uint8_t, 2> store_le16(std::uint16_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

// A four-character code ("ZEVO", "RIFF"), without its terminator.
constexpr FourBytes four_cc(const char (&s)[5])
{
    return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
            static_cast<std::uint8_t>(s[3])};
}

} // namespace quarnel
