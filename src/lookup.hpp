// Finding files whatever the case of their names, as on the case-blind
// disks that sample files come from, without reading a folder's listing
// unless the name as typed needs it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel {

// The names of the entries in `folder`; nothing when the folder cannot be
// read to its end.
using FolderNames = std::optional<std::vector<std::string>>;
FolderNames list_folder(const std::filesystem::path& folder);

// Where the input was found, as the output's placing needs it.
struct FoundInput {
    std::filesystem::path path;
    bool as_typed = false;        // the name exists exactly as it was given
    std::filesystem::path folder; // the folder it was found in, when not as typed
};

// One run's lookups: the input, then the output beside it. Both share one
// cached folder listing, so that no folder is listed twice a run.
class NameLookup {
public:
    using Lister = std::function<FolderNames(const std::filesystem::path&)>;
    explicit NameLookup(Lister list = list_folder) : list_{std::move(list)} {}

    // The entry `name` denotes. Each component that exists exactly is taken
    // as it is; one that does not is matched against its folder's entries
    // without regard to ASCII letter case, and must match exactly one of
    // them. Nothing when some component matches none, or more than one.
    std::optional<FoundInput> find_input(const std::filesystem::path& name);

    // Where to write `name`, which lies beside `input`. When the input was
    // found as typed, or `name` exists as it is, that is `name`. Otherwise
    // it is the one entry of the input's folder that matches it whatever the
    // case, or failing that `name`'s last component in that folder.
    std::filesystem::path place_output(const std::filesystem::path& name, const FoundInput& input);

private:
    std::optional<std::filesystem::path> match_in(const std::filesystem::path& folder,
                                                  const std::filesystem::path& component);

    Lister list_;
    // The last listing read, kept so that no folder is listed twice a run.
    std::optional<std::filesystem::path> listed_folder_;
    FolderNames listed_names_;
};

} // namespace quarnel
