#pragma once

// The compiled-in permission grants: for every module command key, the ways
// in which it may be called. Resolved once at start from the permission
// catalogue and the capability, read-only afterwards. The maps are ordered by
// byte-wise comparison of their keys; std::less<> lets lookups use
// std::string_view without building a std::string.

#include "base/error.h"
#include "context/grants/capability.h"
#include "context/grants/command_grant.h"
#include "context/grants/grant_scope.h"
#include "context/grants/granted_calls.h"
#include "context/grants/origin_class.h"
#include "context/grants/permission_catalogue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

struct GrantTable {
    using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;
    using ScopeTable = std::map<uint64_t, GrantScope>;
    using ModuleScopes = std::map<std::string, GrantScope, std::less<>>;

    GrantMap allowed;
    GrantMap denied;
    ScopeTable scopes;
    // Keyed by the module name used in command keys ("opener", "window").
    ModuleScopes module_scopes;
    // Whether any grant names an application (non-module) command.
    bool application_grants_present { false };
    PermissionCatalogue catalogue;

    // Resolves the capability against the catalogue: every rule the
    // capability's permissions reach gives each command it names one grant
    // per admitted context (local first, then the remote origins in order).
    static ErrorOr<GrantTable> resolve(
        std::string_view catalogue_json, std::string_view capability_json, std::string_view dev_origin, std::string_view prod_origin);
    static ErrorOr<GrantTable> resolve(PermissionCatalogue catalogue, Capability const& capability);

    // The same, from the permission data compiled into the program.
    static ErrorOr<GrantTable> resolve_compiled_in(std::string_view dev_origin, std::string_view prod_origin);

    // The grants of `command_key` that match the call, copied in table order;
    // nothing when none match or when a denial covers the call's origin.
    // Not synchronised: GrantTableGuard serialises callers.
    std::optional<GrantedCalls> lookup(
        std::string_view command_key, std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const;

    GrantScope const* find_module_scope(std::string_view module) const;
    GrantScope const* find_scope(uint64_t scope_id) const;
};

} // namespace casement
