// The conversion run: reads the sample header while it writes the WAVE
// header, moves the samples, prints the summary line and closes both files.
#pragma once

#include "seam.hpp"

#include <cstddef>
#include <string_view>

namespace quarnel {

// How many bytes of samples move at a time: the run's only buffer, so its
// memory does not grow with the file. 64 KiB stays in the processor's
// caches between the read and the write, and measured fastest of 64 KiB to
// 1 MiB.
// The fuzzing build makes it small, so that small inputs cross block edges.
#ifdef QUARNEL_TRANSFER_BLOCK_SIZE
inline constexpr std::size_t transfer_block_size = QUARNEL_TRANSFER_BLOCK_SIZE;
#else
inline constexpr std::size_t transfer_block_size = 64 * 1024;
#endif

// Converts `in` into `out`, prints the summary line (which names the output
// `output_name`) or the failure on `console`, and returns the exit status.
int run(Source& in, Sink& out, std::string_view output_name, Console& console);

} // namespace quarnel
