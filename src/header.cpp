/*
 * Reads the sample header's fields, each as four whole bytes or nothing.
 */
#include "header.hpp"

#include "bytes.hpp"
#include "failure.hpp"
#include "io.hpp"

#include <optional>

namespace quarnel {

std::optional<FourBytes> read_field(Source& in)
{
    FourBytes field{};
    if (read_full(in, field) < field.size())
        return std::nullopt;
    return field;
}

std::optional<Failure> read_magic(Source& in)
{
    // Length is judged before content, so a file holding just "ZEV" gives end_of_file, not
    // bad_magic.
    const std::optional<FourBytes> field = read_field(in);
    if (!field)
        return Failure::end_of_file;
    if (*field != four_cc("ZEVO"))
        return Failure::bad_magic;
    return std::nullopt;
}

} // namespace quarnel
