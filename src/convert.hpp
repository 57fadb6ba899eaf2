// The conversion: reads the sample header while it writes the WAVE header
// and moves the samples; and the run that reports it, printing the summary
// line or the failure.
#pragma once

#include "console.hpp"
#include "failure.hpp"
#include "io.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel {

// How many bytes of samples move at a time, unless the caller says: the
// transfer's one block, so that its memory does not grow with the file.
inline constexpr std::size_t default_transfer_block_size = std::size_t{256} * 1024;

// The WAVE header's size: the samples start at this offset of the output.
inline constexpr std::size_t wave_header_size = 44;

// What the summary line reports, all taken from the sample header, and how
// far the header got.
struct Summary {
    std::uint32_t rate = 0;
    std::uint8_t width = 0;
    std::uint32_t declared_length = 0;
    // Of the header's four fields (the magic, the declared length, the rate
    // and the width), how many were read whole, in that order; a wrong
    // magic counts none. The figures above hold only the fields counted.
    std::uint8_t header_fields = 0;
};

// Converts `in` into `out`, filling `summary` as the header's fields
// arrive; prints nothing and closes nothing. The samples move in blocks of
// `block_size` bytes (an even number; an odd one is taken one down).
std::optional<Failure> convert(Source& in, Sink& out, Summary& summary,
                               std::size_t block_size = default_transfer_block_size);

// Converts, prints the summary line (which names the output `output_name`)
// or the failure on `console`, and returns the exit status; `out` is
// closed as the Sink interface says.
int convert_and_report(Source& in, Sink& out, std::string_view output_name, Console& console,
                       std::size_t block_size = default_transfer_block_size);

// As above, and hands back the summary, filled as far as the header got,
// for a caller that shows the figures itself.
int convert_and_report(Source& in, Sink& out, std::string_view output_name, Console& console, Summary& summary,
                       std::size_t block_size = default_transfer_block_size);

} // namespace quarnel
