#pragma once

// The permission catalogue: every module the grants can name, with its
// rules and groups. Read from JSON data in which each module lists its
// commands, its default group and any rules beyond the generated pair
// "allow-<command>" / "deny-<command>" (underscores become hyphens) that
// every command gets.

#include "base/error.h"
#include "context/grants/module_permissions.h"
#include "context/grants/permission_rule.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

// A rule reached by expanding a permission reference, with its module.
// Points into the catalogue it came from.
struct ResolvedPermission {
    std::string_view module;
    PermissionRule const* rule;
};

class PermissionCatalogue {
public:
    using ModuleMap = std::map<std::string, ModulePermissions, std::less<>>;

    static ErrorOr<PermissionCatalogue> parse(std::string_view json_text);

    ModuleMap const& modules() const { return m_modules; }
    ModulePermissions const* find_module(std::string_view name) const;
    std::size_t rule_count() const;

    // Expands "module:identifier" (a rule, the group "default" or another
    // group) into the rules it stands for, in order and with repeats kept.
    ErrorOr<std::vector<ResolvedPermission>> expand(std::string_view reference) const;

private:
    ErrorOr<void> expand_into(
        std::string_view module_name, std::string_view identifier, std::vector<ResolvedPermission>& rules, unsigned depth) const;
    ErrorOr<void> expand_group_into(
        std::string_view module_name, PermissionGroup const& group, std::vector<ResolvedPermission>& rules, unsigned depth) const;

    ModuleMap m_modules;
};

} // namespace casement
