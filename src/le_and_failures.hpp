// What the two file formats share, numbers least significant byte first and
// four-character codes, and the failures every part of the program reports.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quarnel {

// Both file formats store numbers least significant byte first; these work
// the same whatever the byte order of the host.
inline std::uint32_t load_le32(std::span<const std::uint8_t, 4> b)
{
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

inline std::array<std::uint8_t, 4> store_le32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

inline std::array<std::uint8_t, 2> store_le16(std::uint16_t v)
{
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

// A four-character code ("ZEVO", "RIFF"), without its terminator.
using FourCC = std::array<std::uint8_t, 4>;
constexpr FourCC four_cc(const char (&s)[5])
{
    return {static_cast<std::uint8_t>(s[0]), static_cast<std::uint8_t>(s[1]), static_cast<std::uint8_t>(s[2]),
            static_cast<std::uint8_t>(s[3])};
}

// Every way a run can end. Each failure prints exactly one message (the
// usage text is two lines) and ends the program with status 1.
enum class Failure {
    none, // no failure: the run goes on, or ends with status 0
    usage,
    cannot_open,    // names the input
    cannot_create,  // names the output
    output_is_input, // names the output
    end_of_file,    // a header read came up short
    bad_magic,
    write_error,    // a short write, or the output's close failed
    read_error,     // an I/O error while moving the samples
};

} // namespace quarnel
