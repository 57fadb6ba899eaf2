// The conversion run: reads the sample header while it writes the WAVE
// header, moves the samples, prints the summary line and closes both files.
#pragma once

#include "io.hpp"

#include <cstddef>
#include <string_view>

namespace quarnel {

// How many bytes of samples move at a time, unless the caller says: the
// transfer's one block, so its memory does not grow with the file. Of
// 64 KiB to 1 MiB, 256 KiB and 512 KiB measured fastest against a plain
// copy, on a real disk and on tmpfs alike; the smaller one keeps memory
// down. The fuzz checks pass a small one, so that small inputs cross block
// edges.
inline constexpr std::size_t default_transfer_block_size = 256 * 1024;

// The WAVE header's size: the samples start at this offset of the output.
inline constexpr std::size_t wave_header_size = 44;

// Converts `in` into `out`, prints the summary line (which names the output
// `output_name`) or the failure on `console`, and returns the exit status.
// The samples move in blocks of `block_size` bytes, an even number.
int run(Source& in, Sink& out, std::string_view output_name, Console& console,
        std::size_t block_size = default_transfer_block_size);

} // namespace quarnel
