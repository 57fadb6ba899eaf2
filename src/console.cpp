/*
 * Maps each failure to fixed text, so callers pass only the enum value and, for failures that
 * speak of a file, its name.
 */
#include "console.hpp"

#include <string>
#include <string_view>

namespace quarnel {

int report(Console& console, Failure failure, std::string_view name)
{
    // Joins the whole line first, so it reaches the console in one err call: for A.WAV and
    // output_is_input, "cannot create A.WAV: it is the input file".
    const auto with_name = [&](std::string_view before, std::string_view after) {
        std::string line{before};
        line += name;
        line += after;
        console.err(line);
    };
    // There is no default case, so a compiler's switch warning can point at a new Failure that has
    // no message.
    switch (failure) {
    case Failure::usage:
        console.err("usage: quarnel filename[.sam]\n");
        console.err("Convert ZEVO sample file to WAV format\n");
        break;
    case Failure::cannot_open:
        with_name("cannot open ", "\n");
        break;
    case Failure::cannot_create:
        with_name("cannot create ", "\n");
        break;
    case Failure::output_is_input:
        with_name("cannot create ", ": it is the input file\n");
        break;
    case Failure::end_of_file:
        console.err("end of file while reading input\n");
        break;
    case Failure::bad_magic:
        console.err("format error: ZEVO not found\n");
        break;
    case Failure::write_error:
        console.err("error while writing to output\n");
        break;
    case Failure::read_error:
        console.err("error while reading input\n");
        break;
    }
    return 1;
}

} // namespace quarnel
