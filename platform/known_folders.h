#pragma once

// The user's standard folders as the operating system reports them. Each
// answer is UTF-8 text without a trailing separator, or nothing when the
// folder cannot be determined (or the user has switched that kind off).
//
// Where they come from:
//
//   kind       Windows known folder      Linux
//   Home       Profile                   $HOME
//   Config     RoamingAppData            XDG config home
//   Data       RoamingAppData            XDG data home
//   LocalData  LocalAppData              XDG data home
//   Cache      LocalAppData              XDG cache home
//   Temp       the process's temp path   $TMPDIR, else /tmp
//   Desktop…   Desktop, Documents, …     XDG user directories (user-dirs.dirs)

#include <optional>
#include <string>

namespace casement::platform {

enum class KnownFolder {
    Home,
    Config,
    Data,
    LocalData,
    Cache,
    Temp,
    Desktop,
    Documents,
    Downloads,
    Music,
    Pictures,
    Public,
    Templates,
    Videos,
};

std::optional<std::string> known_folder(KnownFolder);

// The folder that holds the running executable.
std::optional<std::string> executable_folder();

} // namespace casement::platform
