// Every way a run can fail. A step that may fail returns
// std::optional<Failure>: empty when it did not, and the run goes on.
#pragma once

namespace quarnel {

// Each failure prints exactly one message (the usage text is two lines)
// and ends the program with status 1.
enum class Failure {
    usage,
    cannot_open,     // names the input
    cannot_create,   // names the output
    output_is_input, // names the output
    end_of_file,     // a header read came up short
    bad_magic,
    write_error, // a short write, or the output's close failed
    read_error,  // an I/O error while moving the samples
};

} // namespace quarnel
