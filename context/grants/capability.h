#pragma once

// The capability from which the grant table is resolved: which windows and
// web views, which page origins and which permissions. Remote origins may be
// written as "${dev_origin}" and "${prod_origin}", replaced by the deployment
// origins the program was built with.

#include "base/error.h"

#include <string>
#include <string_view>
#include <vector>

namespace casement {

struct Capability {
    std::vector<std::string> window_patterns;
    std::vector<std::string> web_view_patterns;
    bool local { false };
    std::vector<std::string> remote_origins;
    // References "module:identifier" into the permission catalogue.
    std::vector<std::string> permissions;

    static ErrorOr<Capability> parse(std::string_view json_text, std::string_view dev_origin, std::string_view prod_origin);
};

} // namespace casement
