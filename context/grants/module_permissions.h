#pragma once

// Everything the catalogue knows about one module: its rules keyed by
// identifier, its default group and any further named groups.

#include "context/grants/permission_group.h"
#include "context/grants/permission_rule.h"

#include <functional>
#include <map>
#include <string>

namespace casement {

struct ModulePermissions {
    PermissionGroup default_group;
    std::map<std::string, PermissionRule, std::less<>> permissions;
    std::map<std::string, PermissionGroup, std::less<>> groups;
};

} // namespace casement
