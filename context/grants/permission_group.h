#pragma once

// A named list of permission references. An entry without ":" names a rule
// or group of the same module; "module:identifier" names one of another
// module (so "core:window:default" is the default group of "core:window").

#include <string>
#include <vector>

namespace casement {

struct PermissionGroup {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

} // namespace casement
