// Little-endian helpers and the failures every part of the program reports.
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

// Every way a run can fail. Each one prints exactly one message (the usage
// text is two lines) and ends the program with status 1.
enum class Failure {
    none,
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
