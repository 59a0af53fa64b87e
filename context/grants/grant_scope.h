#pragma once

// Scope values handed to a command: what it may and may not act on. Each
// entry is converted to the command's own scope type when the command reads it.

#include <nlohmann/json.hpp>

#include <vector>

namespace casement {

struct GrantScope {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
};

} // namespace casement
