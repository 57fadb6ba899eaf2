// Sample files for the tests, and the WAVE files they must become.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel::testing {

using Bytes = std::vector<std::uint8_t>;

// A sample file: the header for `width`, `rate` and `declared` length, then
// `data`.
inline Bytes sample_file(std::uint8_t width, std::uint32_t rate, std::uint32_t declared, const Bytes& data)
{
    Bytes file{'Z', 'E', 'V', 'O'};
    for (const std::uint32_t v : {declared, rate})
        for (int shift = 0; shift < 32; shift += 8)
            file.push_back(static_cast<std::uint8_t>(v >> shift));
    file.insert(file.end(), {width, 0xA5, 0x5A, 0xFF}); // the bytes after the width are never looked at
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

inline Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 8-bit at 800 Hz, declared length 4.
// clang-format off
inline const Bytes header_8bit_800hz_len4{
    'R', 'I', 'F', 'F', 0x28, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
    0x10, 0, 0, 0,       1, 0, 1, 0,    0x20, 3, 0, 0,    0x20, 3, 0, 0,
    1, 0, 8, 0,          'd', 'a', 't', 'a', 4, 0, 0, 0};
// clang-format on

// 16-bit at 400 Hz, declared length 5.
// clang-format off
inline const Bytes header_16bit_400hz_len5{
    'R', 'I', 'F', 'F', 0x29, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
    0x10, 0, 0, 0,       1, 0, 1, 0,    0x90, 1, 0, 0,    0x20, 3, 0, 0,
    2, 0, 16, 0,         'd', 'a', 't', 'a', 5, 0, 0, 0};
// clang-format on

// Four signed bytes and the WAVE file they make, with its summary.
inline const Bytes tiny_sample = sample_file(8, 800, 4, {0x00, 0x7F, 0x80, 0xFF});
inline const Bytes tiny_wave = cat(header_8bit_800hz_len4, {0x80, 0xFF, 0x00, 0x7F});
inline const std::string tiny_summary = " 800Hz, 8 bits, 4 samples\n";

} // namespace quarnel::testing
