// The one place that turns a failure into its message.
#pragma once

#include "io.hpp"
#include "failure.hpp"

#include <string_view>

namespace quarnel {

// Prints the message of `failure` on the console's error stream and returns
// the exit status that goes with it, 1. `name` is the file name the message
// speaks of, where it speaks of one.
int report(Console& console, Failure failure, std::string_view name = {});

// The process's own standard output and standard error.
class StdConsole final : public Console {
public:
    void out(std::string_view text) override;
    void err(std::string_view text) override;
};

} // namespace quarnel
