// The permission catalogue's commands held against the commands the
// built-in modules serve (bridge/modules/builtin_modules.h): every served
// command is catalogued, and every catalogued command that no module serves
// is listed here with the answer a page of this program gets for it.

#include "bridge/channel/channel_names.h"
#include "bridge/modules/builtin_modules.h"
#include "context/grants/permission_data.h"

#include "support/fake_backend.h"
#include "support/module_call_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace casement;
using namespace casement::testing;

namespace {

// The catalogued commands that no module serves. The catalogue keeps every
// command of its modules, and the default groups grant some of these (the
// capability asks for the defaults as they are): a granted one reaches the
// bridge, which finds no handler; the others are refused first.
struct UnservedCommand {
    std::string_view key;
    bool granted;
    std::string_view answer;
};

constexpr UnservedCommand kUnserved[] = {
    // Granted: listeners of mobile platforms' app events.
    { "plugin:app|register_listener", true, "Command register_listener not found" },
    { "plugin:app|remove_listener", true, "Command remove_listener not found" },
    // Granted: this program has no tray icon.
    { "plugin:tray|get_by_id", true, "plugin tray not found" },
    { "plugin:tray|new", true, "plugin tray not found" },
    { "plugin:tray|remove_by_id", true, "plugin tray not found" },
    { "plugin:tray|set_icon", true, "plugin tray not found" },
    { "plugin:tray|set_icon_as_template", true, "plugin tray not found" },
    { "plugin:tray|set_icon_with_as_template", true, "plugin tray not found" },
    { "plugin:tray|set_menu", true, "plugin tray not found" },
    { "plugin:tray|set_show_menu_on_left_click", true, "plugin tray not found" },
    { "plugin:tray|set_temp_dir_path", true, "plugin tray not found" },
    { "plugin:tray|set_title", true, "plugin tray not found" },
    { "plugin:tray|set_tooltip", true, "plugin tray not found" },
    { "plugin:tray|set_visible", true, "plugin tray not found" },
    // Granted: the developer tools, and the activity and scene of mobile
    // and multi-scene platforms.
    { "plugin:webview|internal_toggle_devtools", true, "Command internal_toggle_devtools not found" },
    { "plugin:window|activity_name", true, "Command activity_name not found" },
    { "plugin:window|scene_identifier", true, "Command scene_identifier not found" },
    // Not granted.
    { "plugin:app|app_hide", false, "Command plugin:app|app_hide not allowed by ACL" },
    { "plugin:app|app_show", false, "Command plugin:app|app_show not allowed by ACL" },
    { "plugin:app|default_window_icon", false, "Command plugin:app|default_window_icon not allowed by ACL" },
    { "plugin:app|fetch_data_store_identifiers", false, "Command plugin:app|fetch_data_store_identifiers not allowed by ACL" },
    { "plugin:app|remove_data_store", false, "Command plugin:app|remove_data_store not allowed by ACL" },
    { "plugin:app|set_app_theme", false, "Command plugin:app|set_app_theme not allowed by ACL" },
    { "plugin:app|set_dock_visibility", false, "Command plugin:app|set_dock_visibility not allowed by ACL" },
    { "plugin:log|log", false, "Command plugin:log|log not allowed by ACL" },
    { "plugin:window|set_badge_label", false, "Command plugin:window|set_badge_label not allowed by ACL" },
};

// "plugin:<module>|<command>" for every command the catalogue lists; its
// "core:<name>" modules are the bridge's modules "<name>".
std::set<std::string> catalogued_commands()
{
    std::set<std::string> keys;
    auto data = nlohmann::json::parse(permission_data::catalogue_json());
    for (auto const& [name, module] : data["modules"].items()) {
        std::string bridge_name = name.starts_with("core:") ? name.substr(5) : name;
        for (auto const& command : module["commands"])
            keys.insert("plugin:" + bridge_name + "|" + command.get<std::string>());
    }
    return keys;
}

// The built-in modules as the shell makes them, on a fake backend.
class BuiltinModules : public ::testing::Test {
protected:
    std::set<std::string> served_commands() const
    {
        std::set<std::string> keys;
        for (auto const& module : modules) {
            for (auto command : module->command_names())
                keys.insert("plugin:" + std::string(module->name()) + "|" + std::string(command));
        }
        return keys;
    }

    FakeBackend backend;
    std::vector<std::shared_ptr<Module>> modules = builtin_modules(BuiltinModuleServices {
        .backend = backend,
        .context = app_context(),
        .path = {},
        .windows = {},
        .events = std::make_shared<EventListeners>(),
        .resources = std::make_shared<ResourceTable>(),
        .parked_payloads = std::make_shared<ChannelDataQueue>(),
        .launcher = nullptr,
    });
};

TEST_F(BuiltinModules, AreTheTenModulesInTheirFixedOrder)
{
    std::vector<std::string_view> names;
    for (auto const& module : modules)
        names.push_back(module->name());
    EXPECT_EQ(names,
        (std::vector<std::string_view> {
            "path", "event", "window", "webview", "app", "resources", "image", "menu", kChannelModuleName, "opener" }));
}

TEST_F(BuiltinModules, ServeOnlyCataloguedCommandsButTheChannelFetch)
{
    auto catalogued = catalogued_commands();
    std::vector<std::string> uncatalogued;
    for (auto const& key : served_commands()) {
        if (!catalogued.contains(key))
            uncatalogued.push_back(key);
    }
    // The fetch of parked channel payloads needs no grant: the access check
    // lets it through, and a payload is handed only to the web view and
    // origin it was parked for.
    EXPECT_EQ(uncatalogued, std::vector<std::string> { std::string(kFetchChannelDataCommandKey) });
}

TEST_F(BuiltinModules, ServeEveryCataloguedCommandButTheListedOnes)
{
    auto served = served_commands();
    std::vector<std::string> unserved;
    for (auto const& key : catalogued_commands()) {
        if (!served.contains(key))
            unserved.push_back(key);
    }
    std::vector<std::string> listed;
    for (auto const& command : kUnserved)
        listed.emplace_back(command.key);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(unserved, listed);
}

TEST_F(BuiltinModules, AnswerEveryUnservedCommandAsListed)
{
    auto grants = compiled_in_grants();
    for (auto const& command : kUnserved)
        EXPECT_EQ(grants.allowed.contains(std::string(command.key)), command.granted) << command.key;

    auto bridge = make_bridge(std::move(grants));
    for (auto const& module : modules)
        bridge->register_module(module);
    Caller caller;
    for (auto const& command : kUnserved) {
        auto bar = command.key.find('|');
        auto module = command.key.substr(7, bar - 7);
        auto answer = invoke(*bridge, caller, module, command.key.substr(bar + 1), nlohmann::json::object());
        EXPECT_EQ(answer.error(), command.answer) << command.key;
    }
}

} // namespace
