#include "base/url.h"
#include "context/grants/grant_table.h"
#include "context/grants/grant_table_guard.h"
#include "context/grants/permission_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace casement;

namespace {

constexpr char const* dev_origin = "https://dev.quillet.norvane-apps.com";
constexpr char const* prod_origin = "https://app.quillet.norvane-apps.com";

GrantTable const& compiled_in_table()
{
    static GrantTable const table = [] {
        auto resolved = GrantTable::resolve_compiled_in(dev_origin, prod_origin);
        if (resolved.is_error()) {
            ADD_FAILURE() << resolved.error().message();
            return GrantTable {};
        }
        return resolved.release_value();
    }();
    return table;
}

OriginClass remote(std::string const& address)
{
    auto url = Url::parse(address);
    EXPECT_FALSE(url.is_error()) << address;
    return OriginClass::remote(url.is_error() ? Url {} : url.release_value());
}

// "local", or the origin text of a remote grant.
std::string context_of(CommandGrant const& grant)
{
    return grant.context.is_local() ? "local" : grant.context.origin_pattern()->source();
}

std::vector<std::string> contexts_of(std::vector<CommandGrant> const& grants)
{
    std::vector<std::string> contexts;
    for (auto const& grant : grants)
        contexts.push_back(context_of(grant));
    return contexts;
}

std::string read_source_file(std::string const& relative_path)
{
    std::ifstream file(std::string(CASEMENT_TEST_DATA_DIR) + "/../../" + relative_path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(PermissionData, CompiledInTextIsTheDataFileByteForByte)
{
    EXPECT_EQ(permission_data::catalogue_json(), read_source_file("context/grants/permissions/catalogue.json"));
    EXPECT_EQ(permission_data::capability_json(), read_source_file("context/grants/permissions/capability.json"));
}

TEST(PermissionCatalogue, HoldsTwelveModulesAndAnAllowDenyPairPerCommand)
{
    auto const& catalogue = compiled_in_table().catalogue;
    std::vector<std::string> names;
    for (auto const& [name, module] : catalogue.modules())
        names.push_back(name);
    EXPECT_EQ(names,
        (std::vector<std::string> { "core", "core:app", "core:event", "core:image", "core:menu", "core:path", "core:resources", "core:tray",
            "core:webview", "core:window", "log", "opener" }));

    // Counted from the data itself: two rules per listed command, plus the
    // opener's URL scope rule.
    auto data = nlohmann::json::parse(permission_data::catalogue_json());
    std::size_t commands = 0;
    for (auto const& [name, module] : data["modules"].items())
        commands += module["commands"].size();
    EXPECT_EQ(catalogue.rule_count(), 2 * commands + 1);

    auto const* window = catalogue.find_module("core:window");
    ASSERT_NE(window, nullptr);
    auto const& allow = window->permissions.at("allow-set-title");
    EXPECT_EQ(allow.commands_allowed, std::vector<std::string> { "set_title" });
    EXPECT_TRUE(allow.commands_denied.empty());
    EXPECT_FALSE(allow.has_scope());
    auto const& deny = window->permissions.at("deny-set-title");
    EXPECT_TRUE(deny.commands_allowed.empty());
    EXPECT_EQ(deny.commands_denied, std::vector<std::string> { "set_title" });

    auto const* app = catalogue.find_module("core:app");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->permissions.at("allow-casement-version").commands_allowed, std::vector<std::string> { "casement_version" });

    auto const* core = catalogue.find_module("core");
    ASSERT_NE(core, nullptr);
    EXPECT_TRUE(core->permissions.empty());
    EXPECT_EQ(core->default_group.permissions.size(), data["modules"]["core"]["default"].size());

    auto const* log = catalogue.find_module("log");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->permissions.size(), 2 * data["modules"]["log"]["commands"].size());

    auto const& urls = catalogue.find_module("opener")->permissions.at("allow-default-urls");
    EXPECT_FALSE(urls.names_commands());
    EXPECT_FALSE(urls.scope_deny.has_value());
    ASSERT_TRUE(urls.scope_allow.has_value());
    EXPECT_EQ(urls.scope_allow->size(), 4u);
}

TEST(GrantTable, GrantsExactlyTheDefaultGroupsOfTheCapability)
{
    auto const& table = compiled_in_table();

    std::set<std::string> expected;
    auto add = [&](std::string const& module, std::vector<std::string> const& commands) {
        for (auto const& command : commands)
            expected.insert("plugin:" + module + "|" + command);
    };
    add("app",
        { "bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows", "casement_version",
            "version" });
    add("event", { "emit", "emit_to", "listen", "unlisten" });
    add("image", { "from_bytes", "from_path", "new", "rgba", "size" });
    add("menu",
        { "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend", "remove",
            "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
            "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text" });
    add("opener", { "open_url", "reveal_item_in_dir" });
    add("path", { "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory" });
    add("resources", { "close" });
    add("tray",
        { "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
            "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible" });
    add("webview", { "get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size" });
    add("window",
        { "activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position", "inner_size",
            "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
            "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
            "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme", "title" });

    std::set<std::string> keys;
    std::size_t grants = 0;
    for (auto const& [key, row] : table.allowed) {
        keys.insert(key);
        grants += row.size();
        EXPECT_EQ(row.size(), key == "plugin:opener|open_url" ? 6u : 3u) << key;
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(table.allowed.size(), expected.size());
    // Three contexts a command; open_url is granted twice (the opener's
    // default group and "opener:allow-open-url").
    EXPECT_EQ(grants, 3 * expected.size() + 3);

    EXPECT_TRUE(table.denied.empty());
    EXPECT_TRUE(table.scopes.empty());
    EXPECT_FALSE(table.application_grants_present);
    EXPECT_EQ(table.allowed.count("plugin:window|set_title"), 0u);
    for (auto const& [key, row] : table.allowed)
        EXPECT_FALSE(key.starts_with("plugin:log|")) << key;
}

TEST(GrantTable, EveryRowIsLocalThenDevelopmentThenProductionForMainOnly)
{
    auto const& table = compiled_in_table();
    auto const& title = table.allowed.at("plugin:window|title");
    EXPECT_EQ(contexts_of(title), (std::vector<std::string> { "local", dev_origin, prod_origin }));
    EXPECT_EQ(contexts_of(table.allowed.at("plugin:opener|open_url")),
        (std::vector<std::string> { "local", dev_origin, prod_origin, "local", dev_origin, prod_origin }));

    for (auto const& [key, row] : table.allowed) {
        for (auto const& grant : row) {
            ASSERT_EQ(grant.window_patterns.size(), 1u) << key;
            EXPECT_EQ(grant.window_patterns[0].source(), "main") << key;
            EXPECT_TRUE(grant.web_view_patterns.empty()) << key;
            EXPECT_FALSE(grant.scope_id.has_value()) << key;
        }
    }
    // Grants of one origin share one compiled pattern.
    EXPECT_EQ(&title[1].context.origin_pattern()->pattern(), &table.allowed.at("plugin:app|name")[1].context.origin_pattern()->pattern());
}

TEST(GrantTable, OpenerModuleScopeIsExactlyTheFourUrlForms)
{
    GrantTableGuard guard(compiled_in_table());
    auto scope = guard.module_scope("opener");
    ASSERT_TRUE(scope.has_value());
    EXPECT_EQ(scope->allow,
        (std::vector<nlohmann::json> {
            { { "url", "mailto:*" } }, { { "url", "tel:*" } }, { { "url", "http://*" } }, { { "url", "https://*" } } }));
    EXPECT_TRUE(scope->deny.empty());
    EXPECT_FALSE(guard.module_scope("window").has_value());
    EXPECT_FALSE(guard.module_scope("core:opener").has_value());
    EXPECT_FALSE(guard.scope(1).has_value());
    EXPECT_FALSE(guard.application_grants_present());
}

TEST(GrantTableLookup, MatchesOnlyTheMainWindowFromAnAdmittedOrigin)
{
    GrantTableGuard guard(compiled_in_table());
    struct Case {
        char const* key;
        char const* window;
        char const* address; // null: a local page
        std::vector<std::string> matched; // contexts of the matched grants; empty: refused
    };
    std::string const dev = dev_origin;
    std::string const prod = prod_origin;
    Case const cases[] = {
        { "plugin:window|title", "main", nullptr, { "local" } },
        { "plugin:window|title", "main", "https://dev.quillet.norvane-apps.com/?desktop=1", { dev } },
        { "plugin:window|title", "main", "https://app.quillet.norvane-apps.com/?desktop=1", { prod } },
        { "plugin:window|title", "main", "https://app.quillet.norvane-apps.com/a/b/c.html?desktop=1&x=2#top", { prod } },
        { "plugin:window|title", "main", "https://APP.Quillet.norvane-apps.com:443/lists?desktop=1", { prod } },
        { "plugin:window|title", "main", "https://user:pw@app.quillet.norvane-apps.com/", { prod } },
        { "plugin:window|title", "main", "https://app.quillet.norvane-apps.com:8443/?desktop=1", {} },
        { "plugin:window|title", "main", "http://app.quillet.norvane-apps.com/?desktop=1", {} },
        { "plugin:window|title", "main", "https://www.app.quillet.norvane-apps.com/", {} },
        { "plugin:window|title", "main", "https://app.quillet.norvane-apps.com.evil.example/", {} },
        { "plugin:window|title", "main", "https://quillet.norvane-apps.com/", {} },
        { "plugin:window|title", "main", "wss://app.quillet.norvane-apps.com/", {} },
        { "plugin:window|title", "Main", nullptr, {} },
        { "plugin:window|title", "main2", nullptr, {} },
        { "plugin:window|title", "", nullptr, {} },
        { "plugin:window|title", "Main", "https://app.quillet.norvane-apps.com/", {} },
        { "plugin:opener|open_url", "main", nullptr, { "local", "local" } },
        { "plugin:opener|open_url", "main", "https://dev.quillet.norvane-apps.com/", { dev, dev } },
        { "plugin:opener|reveal_item_in_dir", "main", "https://app.quillet.norvane-apps.com/", { prod } },
        { "plugin:app|casement_version", "main", nullptr, { "local" } },
        { "plugin:window|set_title", "main", nullptr, {} },
        { "plugin:window|set_title", "main", "https://app.quillet.norvane-apps.com/?desktop=1", {} },
        { "plugin:log|log", "main", nullptr, {} },
        { "plugin:opener|open_path", "main", nullptr, {} },
        { "plugin:window|title|extra", "main", nullptr, {} },
        { "plugin:window", "main", nullptr, {} },
        { "title", "main", nullptr, {} },
        { "", "main", nullptr, {} },
    };
    for (auto const& c : cases) {
        auto origin = c.address ? remote(c.address) : OriginClass::local();
        // The main window's web view carries the same label as the window.
        auto granted = guard.lookup(c.key, c.window, c.window, origin);
        std::string where = std::string(c.key) + " from " + c.window + " at " + (c.address ? c.address : "local");
        if (c.matched.empty()) {
            EXPECT_FALSE(granted.has_value()) << where;
            continue;
        }
        ASSERT_TRUE(granted.has_value()) << where;
        EXPECT_EQ(contexts_of(*granted), c.matched) << where;
    }
}

TEST(GrantTableLookup, OpenUrlFromALocalPageYieldsGrantsOneAndFour)
{
    auto const& row = compiled_in_table().allowed.at("plugin:opener|open_url");
    auto granted = compiled_in_table().lookup("plugin:opener|open_url", "main", "main", OriginClass::local());
    ASSERT_TRUE(granted.has_value());
    ASSERT_EQ(granted->size(), 2u);
    for (auto const& grant : *granted) {
        EXPECT_TRUE(grant.context.is_local());
        EXPECT_FALSE(grant.scope_id.has_value());
        ASSERT_EQ(grant.window_patterns.size(), 1u);
        EXPECT_EQ(grant.window_patterns[0].source(), row[0].window_patterns[0].source());
    }
}

namespace {

// A catalogue of two modules for the resolution rules the compiled-in data
// does not exercise: scoped command rules, denials, nested groups.
constexpr char const* small_catalogue = R"({ "modules": {
    "core": { "commands": [], "default": ["core:files:default"] },
    "core:files": {
        "commands": ["read", "write_all"],
        "default": ["allow-read", "reading"],
        "rules": { "read-home": { "allow": ["read"], "scope": { "allow": [{ "path": "$HOME/*" }], "deny": [{ "path": "$HOME/.ssh/*" }] } } },
        "groups": { "reading": ["read-home"] }
    },
    "shell": { "commands": ["run"], "default": [] }
} })";

ErrorOr<GrantTable> resolve_small(std::string const& capability)
{
    return GrantTable::resolve(small_catalogue, capability, dev_origin, prod_origin);
}

} // namespace

TEST(GrantTableResolve, ScopedRuleGivesItsGrantsAScopeId)
{
    auto resolved = resolve_small(R"({ "windows": ["w-*"], "local": true, "permissions": ["core:default"] })");
    ASSERT_FALSE(resolved.is_error()) << resolved.error().message();
    GrantTableGuard guard(resolved.release_value());

    auto granted = guard.lookup("plugin:files|read", "w-1", "", OriginClass::local());
    ASSERT_TRUE(granted.has_value());
    ASSERT_EQ(granted->size(), 2u);
    EXPECT_FALSE((*granted)[0].scope_id.has_value());
    ASSERT_TRUE((*granted)[1].scope_id.has_value());

    auto scope = guard.scope(*(*granted)[1].scope_id);
    ASSERT_TRUE(scope.has_value());
    EXPECT_EQ(scope->allow, (std::vector<nlohmann::json> { { { "path", "$HOME/*" } } }));
    EXPECT_EQ(scope->deny, (std::vector<nlohmann::json> { { { "path", "$HOME/.ssh/*" } } }));
    EXPECT_FALSE(guard.module_scope("files").has_value());
    EXPECT_FALSE(guard.lookup("plugin:files|write_all", "w-1", "", OriginClass::local()).has_value());
}

TEST(GrantTableResolve, DenialOverridesAnAllowForItsOrigin)
{
    auto resolved = resolve_small(
        R"({ "windows": ["main"], "local": true, "permissions": ["core:files:allow-write-all", "core:files:deny-write-all"] })");
    ASSERT_FALSE(resolved.is_error()) << resolved.error().message();
    auto const& table = resolved.value();
    EXPECT_EQ(table.allowed.at("plugin:files|write_all").size(), 1u);
    EXPECT_EQ(table.denied.at("plugin:files|write_all").size(), 1u);
    // Denials do not look at labels.
    EXPECT_FALSE(table.lookup("plugin:files|write_all", "main", "main", OriginClass::local()).has_value());
    EXPECT_FALSE(table.lookup("plugin:files|write_all", "other", "other", OriginClass::local()).has_value());
}

TEST(GrantTableResolve, WebViewPatternsAdmitCallsFromOtherWindows)
{
    auto resolved = resolve_small(R"({ "windows": ["main"], "webviews": ["panel"], "local": true, "permissions": ["shell:allow-run"] })");
    ASSERT_FALSE(resolved.is_error()) << resolved.error().message();
    auto const& table = resolved.value();
    EXPECT_TRUE(table.lookup("plugin:shell|run", "side", "panel", OriginClass::local()).has_value());
    EXPECT_TRUE(table.lookup("plugin:shell|run", "main", "x", OriginClass::local()).has_value());
    EXPECT_FALSE(table.lookup("plugin:shell|run", "side", "x", OriginClass::local()).has_value());
    EXPECT_FALSE(table.lookup("plugin:shell|run", "main", "main", remote(prod_origin)).has_value());
}

TEST(GrantTableResolve, RefusesDataThatDoesNotResolve)
{
    std::string const good_capability
        = R"({ "windows": ["main"], "local": true, "remote": ["${prod_origin}"], "permissions": ["core:default"] })";
    struct Case {
        char const* what;
        std::string catalogue;
        std::string capability;
    };
    Case const cases[] = {
        { "catalogue not JSON", "{ \"modules\": ", good_capability },
        { "catalogue not an object", "[]", good_capability },
        { "module without default group", R"({ "modules": { "core": { "commands": [] } } })", good_capability },
        { "misspelt module member", R"({ "modules": { "core": { "commands": [], "default": [], "rule": {} } } })", good_capability },
        { "command name with a bar", R"({ "modules": { "core:x": { "commands": ["a|b"], "default": [] } } })", good_capability },
        { "command name not lower case", R"({ "modules": { "core:x": { "commands": ["Run"], "default": [] } } })", good_capability },
        { "commands not texts", R"({ "modules": { "core:x": { "commands": [1], "default": [] } } })", good_capability },
        { "two commands, one identifier", R"({ "modules": { "core:x": { "commands": ["a_b", "a_b"], "default": [] } } })",
            good_capability },
        { "extra rule clashing with a generated one",
            R"({ "modules": { "core:x": { "commands": ["a"], "default": [], "rules": { "allow-a": {} } } } })", good_capability },
        { "default entry naming nothing", R"({ "modules": { "core": { "commands": [], "default": ["allow-nothing"] } } })",
            good_capability },
        { "default group naming itself", R"({ "modules": { "core": { "commands": [], "default": ["default"] } } })", good_capability },
        { "groups naming each other",
            R"({ "modules": { "m": { "commands": [], "default": [], "groups": { "a": ["b"], "b": ["m:a"] } } } })", good_capability },
        { "capability not JSON", small_catalogue, "{" },
        { "capability member misspelt", small_catalogue, R"({ "window": ["main"], "local": true, "permissions": [] })" },
        { "capability local not a boolean", small_catalogue, R"({ "windows": ["main"], "local": "yes", "permissions": [] })" },
        { "unknown permission", small_catalogue, R"({ "windows": ["main"], "local": true, "permissions": ["core:files:allow-delete"] })" },
        { "unknown module", small_catalogue, R"({ "windows": ["main"], "local": true, "permissions": ["net:default"] })" },
        { "unqualified permission", small_catalogue, R"({ "windows": ["main"], "local": true, "permissions": ["default"] })" },
        { "unknown placeholder", small_catalogue, R"({ "windows": ["main"], "remote": ["${stage_origin}"], "permissions": [] })" },
        { "unterminated placeholder", small_catalogue, R"({ "windows": ["main"], "remote": ["${dev_origin"], "permissions": [] })" },
        { "no context at all", small_catalogue, R"({ "windows": ["main"], "local": false, "permissions": [] })" },
        { "no window or web view", small_catalogue, R"({ "local": true, "permissions": [] })" },
        { "origin that does not compile", small_catalogue,
            R"json({ "windows": ["main"], "remote": ["https://example.com/(\\d+)"], "permissions": [] })json" },
    };
    for (auto const& c : cases)
        EXPECT_TRUE(GrantTable::resolve(c.catalogue, c.capability, dev_origin, prod_origin).is_error()) << c.what;
}
