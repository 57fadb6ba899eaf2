// The conversion run: reads the sample header while it writes the WAVE
// header, moves the samples, prints the summary line and closes both files.
#pragma once

#include "seam.hpp"

#include <string_view>

namespace quarnel {

// Converts `in` into `out`, prints the summary line (which names the output
// `output_name`) or the failure on `console`, and returns the exit status.
int run(Source& in, Sink& out, std::string_view output_name, Console& console);

} // namespace quarnel
