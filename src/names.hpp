// The names the program reads from and writes to, formed from its argument.
#pragma once

#include <string>
#include <string_view>

namespace quarnel {

// The argument with every backslash turned into a slash, and ".SAM" added
// when the last component has no extension.
std::string input_name(std::string_view argument);

// The input name with everything from its last dot replaced by ".WAV".
// `input` is a name that input_name() formed, so that dot is in the last
// component.
std::string output_name(std::string_view input);

} // namespace quarnel
