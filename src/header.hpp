// The 16-byte header of a ZEVO sample file, read one four-byte field at a
// time so that the WAVE header can be written between the reads:
//
//   0  4  "ZEVO"
//   4  4  declared length of the sample data, little-endian
//   8  4  sample rate in Hz, little-endian
//  12  1  bits per sample; three bytes after it are never looked at
#pragma once

#include "bytes.hpp"
#include "failure.hpp"
#include "io.hpp"

#include <cstdint>
#include <optional>

namespace quarnel {

// Reads the next field; nothing when the file ends (or fails) inside it.
std::optional<FourBytes> read_field(Source& in);

// Reads the first field and checks it is the magic.
std::optional<Failure> read_magic(Source& in);

// Width byte 16 means two-byte samples; every other value, one-byte samples.
constexpr bool two_byte_samples(std::uint8_t width) { return width == 16; }

} // namespace quarnel
