// The console of a process run: its own standard output and standard error.
#pragma once

#include "console.hpp"

#include <string_view>

namespace quarnel {

class StdConsole final : public Console {
public:
    // Flushed at once, so that the summary stands before any later error
    // even where both streams go to one pipe.
    void out(std::string_view text) override;
    void err(std::string_view text) override;
};

} // namespace quarnel
