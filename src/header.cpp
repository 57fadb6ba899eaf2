#include "header.hpp"

namespace quarnel {

std::optional<Field> read_field(Source& in)
{
    Field field{};
    if (read_full(in, field) < field.size())
        return std::nullopt;
    return field;
}

Failure read_magic(Source& in)
{
    const std::optional<Field> field = read_field(in);
    if (!field)
        return Failure::end_of_file;
    if (*field != four_cc("ZEVO"))
        return Failure::bad_magic;
    return Failure::none;
}

} // namespace quarnel
