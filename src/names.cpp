#include "names.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace quarnel {

namespace {

// The position of the dot that starts the extension, or npos when the last
// component has none (a dot before a slash belongs to a folder's name).
std::size_t extension_dot(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos)
        return std::string_view::npos;
    return dot;
}

} // namespace

std::string input_name(std::string_view argument)
{
    std::string name{argument};
    std::replace(name.begin(), name.end(), '\\', '/');
    if (extension_dot(name) == std::string::npos)
        name += ".SAM";
    return name;
}

std::string output_name(std::string_view input)
{
    std::string name{input.substr(0, extension_dot(input))};
    name += ".WAV";
    return name;
}

} // namespace quarnel
