#pragma once

// What "reveal_item_in_dir" shows, worked out before anything is shown.
//
// Each path, in the order given: on Windows a verbatim prefix before an
// ordinary drive path goes; the path is made absolute against the current
// directory and must exist. The paths are then grouped by parent folder,
// groups in the order their first item came (named as that item spells its
// parent), items in the order given, so that one reveal opens at most one
// window per folder: parents that name the same folder (through a link, or
// in another letter case on Windows) are one group. A path without a parent
// (a root) fails the whole reveal. The first failure
// ends the preparation:
//
//     "cannot make an empty path absolute"
//     "strings passed to WinAPI cannot contain NULs"
//     "failed to read current dir: {reason}"
//     "path doesn't exist"
//     "Path doesn't have a parent: {path}"

#include "base/error.h"
#include "bridge/modules/opener/path_environment.h"
#include "platform/launcher.h"

#include <span>
#include <string>
#include <vector>

namespace casement {

// No groups for an empty list.
ErrorOr<std::vector<platform::RevealGroup>> plan_reveal(std::span<std::string const> paths, PathEnvironment const&);

} // namespace casement
