#include "context/grants/permission_catalogue.h"

#include "context/grants/json_fields.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace casement {

namespace {

using nlohmann::json;

// Groups may name groups; these bounds keep a cycle or a runaway expansion
// in the data from hanging the start.
constexpr unsigned kMaxGroupDepth = 16;
constexpr std::size_t kMaxExpandedRules = 65536;

bool is_command_name(std::string_view name)
{
    return !name.empty()
        && std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool is_permission_identifier(std::string_view name)
{
    return !name.empty()
        && std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

bool is_module_name(std::string_view name)
{
    if (name.empty() || name.front() == ':' || name.back() == ':' || name.find("::") != std::string_view::npos)
        return false;
    return std::all_of(name.begin(), name.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':'; });
}

// "core:window:default" -> {"core:window", "default"}.
std::optional<std::pair<std::string_view, std::string_view>> split_reference(std::string_view reference)
{
    auto colon = reference.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == reference.size())
        return std::nullopt;
    return std::pair { reference.substr(0, colon), reference.substr(colon + 1) };
}

std::string in_quotes(std::string_view text)
{
    std::string result = "\"";
    result.append(text).append("\"");
    return result;
}

std::string generated_identifier(std::string_view prefix, std::string_view command)
{
    std::string identifier(prefix);
    for (char c : command)
        identifier.push_back(c == '_' ? '-' : c);
    return identifier;
}

ErrorOr<std::vector<std::string>> read_command_names(json const& value, std::string const& what)
{
    auto names = TRY(json_fields::string_list(value, what));
    for (auto const& name : names) {
        if (!is_command_name(name))
            return Error::invalid_input(what + ": " + in_quotes(name) + " is not a command name");
    }
    return names;
}

ErrorOr<PermissionRule> read_rule(std::string const& identifier, json const& value, std::string const& what)
{
    if (!value.is_object())
        return Error::invalid_input(what + ": must be an object");
    TRY(json_fields::reject_unknown_members(value, { "allow", "deny", "scope" }, what));

    PermissionRule rule;
    rule.identifier = identifier;
    if (auto allow = value.find("allow"); allow != value.end())
        rule.commands_allowed = TRY(read_command_names(*allow, what + " allow"));
    if (auto deny = value.find("deny"); deny != value.end())
        rule.commands_denied = TRY(read_command_names(*deny, what + " deny"));
    if (auto scope = value.find("scope"); scope != value.end()) {
        if (!scope->is_object())
            return Error::invalid_input(what + " scope: must be an object");
        TRY(json_fields::reject_unknown_members(*scope, { "allow", "deny" }, what + " scope"));
        if (auto allow = scope->find("allow"); allow != scope->end())
            rule.scope_allow = TRY(json_fields::value_list(*allow, what + " scope allow"));
        if (auto deny = scope->find("deny"); deny != scope->end())
            rule.scope_deny = TRY(json_fields::value_list(*deny, what + " scope deny"));
    }
    return rule;
}

ErrorOr<void> add_rule(ModulePermissions& module, PermissionRule rule, std::string const& what)
{
    std::string identifier = rule.identifier;
    if (!module.permissions.emplace(identifier, std::move(rule)).second)
        return Error::invalid_input(what + ": permission " + in_quotes(identifier) + " is defined twice");
    return {};
}

ErrorOr<ModulePermissions> read_module(std::string const& name, json const& value)
{
    std::string what = "permission catalogue: module " + in_quotes(name);
    if (!is_module_name(name))
        return Error::invalid_input(what + ": not a module name");
    if (!value.is_object())
        return Error::invalid_input(what + ": must be an object");
    TRY(json_fields::reject_unknown_members(value, { "commands", "default", "rules", "groups" }, what));

    auto commands_member = value.find("commands");
    auto default_member = value.find("default");
    if (commands_member == value.end() || default_member == value.end())
        return Error::invalid_input(what + ": needs \"commands\" and \"default\"");

    ModulePermissions module;
    module.default_group.identifier = "default";
    module.default_group.permissions = TRY(json_fields::string_list(*default_member, what + " default"));

    auto commands = TRY(read_command_names(*commands_member, what + " commands"));
    for (auto const& command : commands) {
        PermissionRule allow { .identifier = generated_identifier("allow-", command),
            .commands_allowed = { command },
            .commands_denied = {},
            .scope_allow = {},
            .scope_deny = {} };
        PermissionRule deny { .identifier = generated_identifier("deny-", command),
            .commands_allowed = {},
            .commands_denied = { command },
            .scope_allow = {},
            .scope_deny = {} };
        TRY(add_rule(module, std::move(allow), what));
        TRY(add_rule(module, std::move(deny), what));
    }

    if (auto rules = value.find("rules"); rules != value.end()) {
        if (!rules->is_object())
            return Error::invalid_input(what + " rules: must be an object");
        for (auto it = rules->begin(); it != rules->end(); ++it) {
            std::string rule_what = what + " rule " + in_quotes(it.key());
            if (!is_permission_identifier(it.key()) || it.key() == "default")
                return Error::invalid_input(rule_what + ": not a permission identifier");
            auto rule = TRY(read_rule(it.key(), it.value(), rule_what));
            TRY(add_rule(module, std::move(rule), what));
        }
    }

    if (auto groups = value.find("groups"); groups != value.end()) {
        if (!groups->is_object())
            return Error::invalid_input(what + " groups: must be an object");
        for (auto it = groups->begin(); it != groups->end(); ++it) {
            std::string group_what = what + " group " + in_quotes(it.key());
            if (!is_permission_identifier(it.key()) || it.key() == "default" || module.permissions.contains(it.key()))
                return Error::invalid_input(group_what + ": not a free permission identifier");
            auto entries = TRY(json_fields::string_list(it.value(), group_what));
            module.groups.emplace(
                it.key(), PermissionGroup { .identifier = it.key(), .description = {}, .permissions = std::move(entries) });
        }
    }
    return module;
}

} // namespace

ErrorOr<PermissionCatalogue> PermissionCatalogue::parse(std::string_view json_text)
{
    auto document = TRY(json_fields::parse_object(json_text, "permission catalogue"));
    TRY(json_fields::reject_unknown_members(document, { "modules" }, "permission catalogue"));
    auto modules = document.find("modules");
    if (modules == document.end() || !modules->is_object())
        return Error::invalid_input("permission catalogue: \"modules\" must be an object");

    PermissionCatalogue catalogue;
    for (auto it = modules->begin(); it != modules->end(); ++it) {
        auto module = TRY(read_module(it.key(), it.value()));
        catalogue.m_modules.emplace(it.key(), std::move(module));
    }

    // Every group must expand, so a dangling reference or a cycle is found
    // while the data is read rather than when a capability names the group.
    std::vector<ResolvedPermission> scratch;
    for (auto const& [name, module] : catalogue.m_modules) {
        TRY(catalogue.expand_group_into(name, module.default_group, scratch, 0));
        for (auto const& [identifier, group] : module.groups)
            TRY(catalogue.expand_group_into(name, group, scratch, 0));
        scratch.clear();
    }
    return catalogue;
}

ModulePermissions const* PermissionCatalogue::find_module(std::string_view name) const
{
    auto it = m_modules.find(name);
    return it == m_modules.end() ? nullptr : &it->second;
}

std::size_t PermissionCatalogue::rule_count() const
{
    std::size_t count = 0;
    for (auto const& [name, module] : m_modules)
        count += module.permissions.size();
    return count;
}

ErrorOr<std::vector<ResolvedPermission>> PermissionCatalogue::expand(std::string_view reference) const
{
    auto parts = split_reference(reference);
    if (!parts)
        return Error::invalid_input("permission reference " + in_quotes(reference) + " is not of the form module:identifier");
    std::vector<ResolvedPermission> rules;
    TRY(expand_into(parts->first, parts->second, rules, 0));
    return rules;
}

ErrorOr<void> PermissionCatalogue::expand_into(
    std::string_view module_name, std::string_view identifier, std::vector<ResolvedPermission>& rules, unsigned depth) const
{
    auto failure = [&](std::string_view why) {
        return Error::invalid_input(
            "permission " + in_quotes(std::string(module_name) + ":" + std::string(identifier)) + ": " + std::string(why));
    };
    if (depth > kMaxGroupDepth || rules.size() >= kMaxExpandedRules)
        return failure("groups nest too deeply or expand too far");

    auto module = m_modules.find(module_name);
    if (module == m_modules.end())
        return failure("no such module");
    // Keys of the map outlive this call; the argument views may not.
    std::string_view stable_module_name = module->first;

    if (identifier == "default")
        return expand_group_into(stable_module_name, module->second.default_group, rules, depth);
    if (auto rule = module->second.permissions.find(identifier); rule != module->second.permissions.end()) {
        rules.push_back({ stable_module_name, &rule->second });
        return {};
    }
    if (auto group = module->second.groups.find(identifier); group != module->second.groups.end())
        return expand_group_into(stable_module_name, group->second, rules, depth);
    return failure("no such rule or group");
}

ErrorOr<void> PermissionCatalogue::expand_group_into(
    std::string_view module_name, PermissionGroup const& group, std::vector<ResolvedPermission>& rules, unsigned depth) const
{
    for (auto const& entry : group.permissions) {
        if (entry.find(':') == std::string::npos) {
            TRY(expand_into(module_name, entry, rules, depth + 1));
            continue;
        }
        auto parts = split_reference(entry);
        if (!parts)
            return Error::invalid_input(
                "permission group " + in_quotes(std::string(module_name) + ":" + group.identifier) + ": bad entry " + in_quotes(entry));
        TRY(expand_into(parts->first, parts->second, rules, depth + 1));
    }
    return {};
}

} // namespace casement
