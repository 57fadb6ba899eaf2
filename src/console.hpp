// Where the program's words go, and the one place that turns a failure
// into its message.
#pragma once

#include "failure.hpp"

#include <string_view>

namespace quarnel {

// Standard output and standard error; tests put their own behind it to see
// what a run prints, and the process's is StdConsole (std_console.hpp).
class Console {
public:
    virtual ~Console() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
};

// Prints the message of `failure` on the console's error stream and returns
// the exit status that goes with it, 1. `name` is the file name the message
// speaks of, where it speaks of one.
int report(Console& console, Failure failure, std::string_view name = {});

} // namespace quarnel
