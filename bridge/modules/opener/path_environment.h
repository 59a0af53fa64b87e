#pragma once

// What the opener asks of the file system, gathered in one place so that the
// path rules of either host can be exercised with a made-up file system.
// Paths are UTF-8 text.

#include "base/error.h"
#include "base/path_rules.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace casement {

struct PathEnvironment {
    PathRules rules { host_path_flavor() };
    PathRules::CurrentDirectory current_directory {};
    // Whether something exists at the path, links followed. Failures to look
    // count as "does not exist".
    std::function<bool(std::string const&)> exists {};
    // The canonical absolute form of an existing path, every link resolved;
    // nothing when it does not exist or cannot be resolved.
    std::function<std::optional<std::string>(std::string const&)> canonical {};

    // The running system's file system and current directory.
    static PathEnvironment host();
};

// `path` made absolute against the current directory (read only when it is
// needed) and normalised; "failed to read current dir: {reason}".
ErrorOr<std::string> absolute_path(std::string_view path, PathEnvironment const&);

} // namespace casement
