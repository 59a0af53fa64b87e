#include "context/grants/grant_table.h"

#include "context/grants/command_key.h"
#include "context/grants/label_pattern.h"
#include "context/grants/permission_data.h"

#include <utility>

namespace casement {

namespace {

// What every grant of one capability shares apart from its context.
struct GrantTemplate {
    std::vector<GrantContext> contexts;
    std::vector<LabelPattern> window_patterns;
    std::vector<LabelPattern> web_view_patterns;
};

ErrorOr<std::vector<LabelPattern>> compile_labels(std::vector<std::string> const& sources)
{
    std::vector<LabelPattern> patterns;
    patterns.reserve(sources.size());
    for (auto const& source : sources) {
        auto pattern = TRY(LabelPattern::compile(source));
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

// Origins are compiled once; their grants share the compiled pattern.
ErrorOr<GrantTemplate> compile_template(Capability const& capability)
{
    GrantTemplate grant_template;
    if (capability.local)
        grant_template.contexts.push_back(GrantContext::local());
    for (auto const& origin : capability.remote_origins) {
        auto pattern = TRY(OriginPattern::compile(origin));
        grant_template.contexts.push_back(GrantContext::remote(std::move(pattern)));
    }
    grant_template.window_patterns = TRY(compile_labels(capability.window_patterns));
    grant_template.web_view_patterns = TRY(compile_labels(capability.web_view_patterns));
    return grant_template;
}

void append_grants(std::vector<CommandGrant>& grants, GrantTemplate const& grant_template, std::optional<uint64_t> scope_id)
{
    for (auto const& context : grant_template.contexts)
        grants.push_back(CommandGrant { context, grant_template.window_patterns, grant_template.web_view_patterns, scope_id });
}

void append_values(std::vector<nlohmann::json>& into, std::optional<std::vector<nlohmann::json>> const& values)
{
    if (values)
        into.insert(into.end(), values->begin(), values->end());
}

} // namespace

ErrorOr<GrantTable> GrantTable::resolve(
    std::string_view catalogue_json, std::string_view capability_json, std::string_view dev_origin, std::string_view prod_origin)
{
    auto catalogue = TRY(PermissionCatalogue::parse(catalogue_json));
    auto capability = TRY(Capability::parse(capability_json, dev_origin, prod_origin));
    return resolve(std::move(catalogue), capability);
}

ErrorOr<GrantTable> GrantTable::resolve_compiled_in(std::string_view dev_origin, std::string_view prod_origin)
{
    return resolve(permission_data::catalogue_json(), permission_data::capability_json(), dev_origin, prod_origin);
}

ErrorOr<GrantTable> GrantTable::resolve(PermissionCatalogue catalogue, Capability const& capability)
{
    auto grant_template = TRY(compile_template(capability));

    GrantTable table;
    uint64_t next_scope_id = 1;
    for (auto const& reference : capability.permissions) {
        auto rules = TRY(catalogue.expand(reference));
        for (auto const& [module, rule] : rules) {
            std::string_view plugin = plugin_name_of_module(module);

            // A rule's scope belongs to the commands it names; a rule that
            // names none widens the scope of its whole module.
            std::optional<uint64_t> scope_id;
            if (rule->has_scope() && rule->names_commands()) {
                scope_id = next_scope_id++;
                GrantScope& scope = table.scopes[*scope_id];
                append_values(scope.allow, rule->scope_allow);
                append_values(scope.deny, rule->scope_deny);
            } else if (rule->has_scope()) {
                GrantScope& scope = table.module_scopes.try_emplace(std::string(plugin)).first->second;
                append_values(scope.allow, rule->scope_allow);
                append_values(scope.deny, rule->scope_deny);
            }

            for (auto const& command : rule->commands_allowed)
                append_grants(table.allowed[module_command_key(module, command)], grant_template, scope_id);
            for (auto const& command : rule->commands_denied)
                append_grants(table.denied[module_command_key(module, command)], grant_template, scope_id);
        }
    }
    // The catalogue describes module commands only, so no grant can name an
    // application command.
    table.application_grants_present = false;
    table.catalogue = std::move(catalogue);
    return table;
}

std::optional<GrantedCalls> GrantTable::lookup(
    std::string_view command_key, std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const
{
    // A denial covers a call by origin alone; labels are not considered.
    if (auto denial = denied.find(command_key); denial != denied.end()) {
        for (auto const& grant : denial->second) {
            if (grant.context.matches(origin))
                return std::nullopt;
        }
    }

    auto entry = allowed.find(command_key);
    if (entry == allowed.end())
        return std::nullopt;

    // Allocate only once something matched, so a refusal costs no allocation.
    std::optional<GrantedCalls> matched;
    for (auto const& grant : entry->second) {
        if (!grant.matches(window_label, web_view_label, origin))
            continue;
        if (!matched) {
            matched.emplace();
            matched->reserve(entry->second.size());
        }
        matched->push_back(grant);
    }
    return matched;
}

GrantScope const* GrantTable::find_module_scope(std::string_view module) const
{
    auto it = module_scopes.find(module);
    return it == module_scopes.end() ? nullptr : &it->second;
}

GrantScope const* GrantTable::find_scope(uint64_t scope_id) const
{
    auto it = scopes.find(scope_id);
    return it == scopes.end() ? nullptr : &it->second;
}

} // namespace casement
