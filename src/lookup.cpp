/*
 * Resolves a name one component at a time, taking an entry that exists exactly and turning to the
 * folder's listing only when there is none. find_input() comes first, because the FoundInput it
 * returns tells place_output() whether to search and in which folder. Both search through
 * match_in(), which keeps the last listing between calls.
 */
#include "lookup.hpp"

#include "platform.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace quarnel {

namespace {

// Folds only A to Z, byte by byte and whatever the locale: "Kick.SAM" equals "KICK.sam", but "é"
// and "É" differ.
bool same_ignoring_case(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// Links are not followed, so a dangling one still exists; a status error counts as absent.
bool exists_exactly(const fs::path& p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

} // namespace

FolderNames list_folder(const fs::path& folder)
{
    std::error_code ec;
    // A relative name's first component is looked up in an empty path, which cannot itself be
    // listed.
    fs::directory_iterator it{folder.empty() ? fs::path{"."} : folder, ec};
    std::vector<std::string> names;
    for (; !ec && it != fs::directory_iterator{}; it.increment(ec))
        names.push_back(to_name(it->path().filename()));
    // An error also ends the loop, and a partial listing could hide a second match.
    if (ec)
        return std::nullopt;
    return names;
}

std::optional<fs::path> NameLookup::match_in(const fs::path& folder, const fs::path& component)
{
    const fs::path exact = folder / component;
    if (exists_exactly(exact))
        return exact;
    // A failed listing is remembered too, so it is not tried again for the same folder.
    if (listed_folder_ != folder) {
        listed_folder_ = folder;
        listed_names_ = list_(folder);
    }
    if (!listed_names_)
        return std::nullopt; // a listing that fails counts as the name not being there
    const std::string wanted = to_name(component);
    std::optional<fs::path> found;
    for (const std::string& entry : *listed_names_) {
        if (!same_ignoring_case(entry, wanted))
            continue;
        if (found)
            return std::nullopt; // two entries differ only in case: neither is taken
        found = folder / to_path(entry);
    }
    return found;
}

std::optional<FoundInput> NameLookup::find_input(const fs::path& name)
{
    if (exists_exactly(name))
        return FoundInput{name, true, {}};
    fs::path found;
    // With DISK/KICK.SAM on disk, "Disk/kick.sam" takes `found` from empty to "DISK", then
    // "DISK/KICK.SAM".
    for (const fs::path& component : name) {
        std::optional<fs::path> next = match_in(found, component);
        if (!next)
            return std::nullopt;
        found = std::move(*next);
    }
    // Taken before `found` is moved from.
    fs::path folder = found.parent_path();
    return FoundInput{std::move(found), false, std::move(folder)};
}

fs::path NameLookup::place_output(const fs::path& name, const FoundInput& input)
{
    if (input.as_typed || exists_exactly(name))
        return name;
    return match_in(input.folder, name.filename()).value_or(input.folder / name.filename());
}

} // namespace quarnel
