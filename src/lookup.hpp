// Finding files whatever the case of their names, as on the case-blind
// disks that sample files come from.
#pragma once

#include <filesystem>
#include <optional>

namespace quarnel {

// The entry `name` denotes. Each component that exists exactly is taken as
// it is; one that does not is matched against its folder's entries without
// regard to ASCII letter case, and must match exactly one of them. Nothing
// when some component matches none, or more than one.
std::optional<std::filesystem::path> find_any_case(const std::filesystem::path& name);

// Where to write `name`: the entry that matches it exactly or, failing that,
// the one entry of its folder that matches it whatever the case; otherwise
// `name` itself, in its folder as found.
std::filesystem::path place_any_case(const std::filesystem::path& name);

} // namespace quarnel
