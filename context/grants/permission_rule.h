#pragma once

// One named permission of a module's catalogue: the commands it allows or
// denies and the scope values it carries. A rule applies on every platform.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace casement {

struct PermissionRule {
    std::string identifier;
    std::vector<std::string> commands_allowed;
    std::vector<std::string> commands_denied;
    std::optional<std::vector<nlohmann::json>> scope_allow;
    std::optional<std::vector<nlohmann::json>> scope_deny;

    bool names_commands() const { return !commands_allowed.empty() || !commands_denied.empty(); }
    bool has_scope() const { return scope_allow.has_value() || scope_deny.has_value(); }
};

} // namespace casement
