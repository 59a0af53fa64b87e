#include "bridge/modules/opener/reveal_plan.h"

#include "base/verbatim_prefix.h"

#include <map>

namespace casement {

namespace {

ErrorOr<std::string> prepared_path(std::string_view path, PathEnvironment const& environment)
{
    if (environment.rules.flavor() == PathFlavor::Windows)
        path = without_verbatim_drive_prefix(path);
    if (path.empty())
        return Error::invalid_input("cannot make an empty path absolute");
    // The same rule holds wherever the shell runs: a NUL would cut the path
    // short on its way to the system.
    if (path.find('\0') != std::string_view::npos)
        return Error::invalid_input("strings passed to WinAPI cannot contain NULs");
    auto absolute = TRY(absolute_path(path, environment));
    if (!environment.exists || !environment.exists(absolute))
        return Error::not_found("path doesn't exist");
    return absolute;
}

// What identifies the folder `parent`: its canonical path where it has one.
std::string folder_key(std::string const& parent, PathEnvironment const& environment)
{
    if (environment.canonical) {
        if (auto canonical = environment.canonical(parent))
            return *canonical;
    }
    return parent;
}

} // namespace

ErrorOr<std::vector<platform::RevealGroup>> plan_reveal(std::span<std::string const> paths, PathEnvironment const& environment)
{
    std::vector<std::string> prepared;
    prepared.reserve(paths.size());
    for (auto const& path : paths)
        prepared.push_back(TRY(prepared_path(path, environment)));

    std::vector<platform::RevealGroup> groups;
    std::map<std::string, size_t, std::less<>> group_of_parent;
    for (auto& path : prepared) {
        auto parent = environment.rules.dirname(path);
        if (parent.is_error())
            return Error::invalid_input("Path doesn't have a parent: " + path);
        auto [entry, added] = group_of_parent.try_emplace(folder_key(parent.value(), environment), groups.size());
        if (added)
            groups.push_back(platform::RevealGroup { parent.release_value(), {} });
        groups[entry->second].items.push_back(std::move(path));
    }
    return groups;
}

} // namespace casement
