#include "std_console.hpp"

#include "platform.hpp"

#include <cstdio>
#include <string_view>

namespace quarnel {

// What printing returns is not examined: the files are the result, and the
// exit status is the conversion's, whether or not anyone still reads.
void StdConsole::out(std::string_view text)
{
    write_text(stdout, text);
    std::fflush(stdout);
}

void StdConsole::err(std::string_view text) { write_text(stderr, text); }

} // namespace quarnel
