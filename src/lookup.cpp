#include "lookup.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace quarnel {

namespace {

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

bool exists_exactly(const fs::path& p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// `folder / component`, found exactly or as the one entry that matches it.
std::optional<fs::path> find_in(const fs::path& folder, const fs::path& component)
{
    const fs::path exact = folder / component;
    if (exists_exactly(exact))
        return exact;
    std::error_code ec;
    fs::directory_iterator it{folder.empty() ? fs::path{"."} : folder, ec};
    if (ec)
        return std::nullopt;
    const std::string wanted = component.string();
    std::optional<fs::path> found;
    for (const fs::directory_entry& entry : it) {
        if (!same_ignoring_case(entry.path().filename().string(), wanted))
            continue;
        if (found)
            return std::nullopt; // two entries differ only in case: neither is taken
        found = folder / entry.path().filename();
    }
    return found;
}

} // namespace

std::optional<fs::path> find_any_case(const fs::path& name)
{
    if (exists_exactly(name))
        return name;
    fs::path found;
    for (const fs::path& component : name) {
        std::optional<fs::path> next = find_in(found, component);
        if (!next)
            return std::nullopt;
        found = std::move(*next);
    }
    return found;
}

fs::path place_any_case(const fs::path& name)
{
    if (exists_exactly(name))
        return name;
    fs::path folder = name.parent_path();
    if (!folder.empty()) {
        const std::optional<fs::path> found = find_any_case(folder);
        if (!found)
            return name;
        folder = *found;
    }
    return find_in(folder, name.filename()).value_or(folder / name.filename());
}

} // namespace quarnel
