// The console of a process run: its own standard output and standard error.
#include "console.hpp"

#include "platform.hpp"

#include <cstdio>
#include <string_view>

namespace quarnel {

// What printing returns is not examined, by design: the files are the
// result and the exit status is the conversion's, whether or not anyone is
// still reading the summary.
void StdConsole::out(std::string_view text)
{
    write_text(stdout, text);
    // The summary must stand before any later error, even where both streams
    // go to one pipe.
    std::fflush(stdout);
}

void StdConsole::err(std::string_view text) { write_text(stderr, text); }

} // namespace quarnel
