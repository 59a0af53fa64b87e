#include "bridge/modules/image/image_module.h"
#include "bridge/modules/resources/resources_module.h"
#include "bridge/modules/web_view/web_view_module.h"
#include "bridge/modules/window/window_module.h"
#include "bridge/modules/image/image_argument.h"

#include "support/fake_backend.h"
#include "support/module_call_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace casement;
using namespace casement::testing;
using nlohmann::json;
namespace change = platform::change;

namespace {

// The commands that change windows and web views are refused to every page
// of this program; the tests grant the whole of both modules to the main
// window instead.
constexpr std::string_view kEveryWindowCommand = R"({"modules": {
  "window": {"commands": [], "default": [], "rules": {"allow-everything": {"allow": [
    "center", "close", "destroy", "hide", "show", "maximize", "minimize", "unmaximize", "unminimize", "toggle_maximize",
    "set_focus", "start_dragging", "create", "request_user_attention", "start_resize_dragging", "set_background_color",
    "set_size", "set_min_size", "set_max_size", "set_position", "set_cursor_position", "set_size_constraints", "set_icon",
    "set_overlay_icon", "set_effects", "set_always_on_bottom", "set_always_on_top", "set_badge_count", "set_badge_label",
    "set_closable", "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_visible", "set_decorations",
    "set_enabled", "set_focusable", "set_fullscreen", "set_ignore_cursor_events", "set_maximizable", "set_minimizable",
    "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_skip_taskbar", "set_theme", "set_title",
    "set_title_bar_style", "set_visible_on_all_workspaces", "internal_toggle_maximize", "title"]}}},
  "webview": {"commands": [], "default": [], "rules": {"allow-everything": {"allow": [
    "create_webview", "create_webview_window", "webview_close", "webview_hide", "webview_show", "set_webview_focus",
    "set_webview_position", "set_webview_size", "set_webview_zoom", "set_webview_auto_resize", "set_webview_background_color",
    "reparent", "clear_all_browsing_data", "print"]}}},
  "image": {"commands": ["new"], "default": ["allow-new"]},
  "resources": {"commands": ["close"], "default": ["allow-close"]}
}})";
constexpr std::string_view kEverythingForMain = R"({
  "windows": ["main"], "webviews": [], "local": true, "remote": ["${dev_origin}"],
  "permissions": ["window:allow-everything", "webview:allow-everything", "image:default", "resources:default"]
})";

GrantTable unrestricted_grants()
{
    auto table = GrantTable::resolve(kEveryWindowCommand, kEverythingForMain, kDevOrigin, kProdOrigin);
    EXPECT_FALSE(table.is_error()) << table.error().message();
    return table.is_error() ? GrantTable {} : table.release_value();
}

class WindowModuleTest : public ::testing::Test {
protected:
    WindowModuleTest()
    {
        services.resources = resources;
        services.page = url("https://dev.quillet.norvane-apps.com/?desktop=1");
        services.open_window = [this](WindowConfig const& config) -> ErrorOr<void> {
            opened.push_back(config);
            backend.add_window(config.label);
            return {};
        };
        bridge->register_module(std::make_shared<WindowModule>(backend, services));
        bridge->register_module(std::make_shared<WebViewModule>(backend, services));
        bridge->register_module(std::make_shared<ImageModule>(resources));
        bridge->register_module(std::make_shared<ResourcesModule>(resources));
    }

    Answer call(std::string_view module, std::string_view command, json const& payload)
    {
        return invoke(*bridge, caller, module, command, payload);
    }

    // The one change a successful call applied to `label`.
    platform::WindowChange applied(std::string_view module, std::string_view command, json const& payload, std::string_view label = "main")
    {
        auto& window = backend.window(label);
        window.applied.clear();
        auto answer = call(module, command, payload);
        EXPECT_TRUE(answer.ok) << command << ": " << answer.body;
        EXPECT_EQ(answer.body, "null") << command;
        EXPECT_EQ(window.applied.size(), 1u) << command;
        return window.applied.empty() ? platform::WindowChange { change::Effects {} } : window.applied.back();
    }

    FakeBackend backend;
    std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
    WindowChangeServices services;
    std::vector<WindowConfig> opened;
    std::unique_ptr<PageBridge> bridge = make_bridge(unrestricted_grants());
    Caller caller;
};

struct ChangeCase {
    char const* module;
    char const* command;
    json payload;
    size_t kind;
};

TEST_F(WindowModuleTest, EveryChangeCommandReachesTheWindowAsItsChange)
{
    json const on = { { "value", true } };
    std::vector<ChangeCase> const cases = {
        { "window", "center", json::object(), change_index<change::Center>() },
        { "window", "close", json::object(), change_index<change::Close>() },
        { "window", "destroy", json::object(), change_index<change::Destroy>() },
        { "window", "hide", json::object(), change_index<change::Hide>() },
        { "window", "show", json::object(), change_index<change::Show>() },
        { "window", "maximize", json::object(), change_index<change::Maximize>() },
        { "window", "minimize", json::object(), change_index<change::Minimize>() },
        { "window", "unmaximize", json::object(), change_index<change::Unmaximize>() },
        { "window", "unminimize", json::object(), change_index<change::Unminimize>() },
        { "window", "set_focus", json::object(), change_index<change::Focus>() },
        { "window", "start_dragging", json::object(), change_index<change::StartDragging>() },
        { "window", "request_user_attention", { { "value", nullptr } }, change_index<change::RequestAttention>() },
        { "window", "start_resize_dragging", { { "value", "SouthWest" } }, change_index<change::StartResizeDragging>() },
        { "window", "set_background_color", { { "color", nullptr } }, change_index<change::BackgroundColor>() },
        { "window", "set_size", { { "value", { { "Physical", { { "width", 10 }, { "height", 20 } } } } } }, change_index<change::Size>() },
        { "window", "set_min_size", { { "value", nullptr } }, change_index<change::MinSize>() },
        { "window", "set_max_size", { { "value", nullptr } }, change_index<change::MaxSize>() },
        { "window", "set_position", { { "value", { { "Physical", { { "x", 1 }, { "y", 2 } } } } } }, change_index<change::Position>() },
        { "window", "set_cursor_position", { { "value", { { "Physical", { { "x", 1 }, { "y", 2 } } } } } },
            change_index<change::CursorPosition>() },
        { "window", "set_size_constraints", { { "value", json::object() } }, change_index<change::Constraints>() },
        { "window", "set_overlay_icon", { { "value", nullptr } }, change_index<change::OverlayIcon>() },
        { "window", "set_effects", { { "value", nullptr } }, change_index<change::Effects>() },
        { "window", "set_always_on_bottom", on, change_index<change::AlwaysOnBottom>() },
        { "window", "set_always_on_top", on, change_index<change::AlwaysOnTop>() },
        { "window", "set_badge_count", { { "value", 3 } }, change_index<change::BadgeCount>() },
        { "window", "set_closable", on, change_index<change::Closable>() },
        { "window", "set_content_protected", on, change_index<change::ContentProtected>() },
        { "window", "set_cursor_grab", on, change_index<change::CursorGrab>() },
        { "window", "set_cursor_icon", { { "value", "crosshair" } }, change_index<change::CursorIcon>() },
        { "window", "set_cursor_visible", on, change_index<change::CursorVisible>() },
        { "window", "set_decorations", on, change_index<change::Decorations>() },
        { "window", "set_enabled", on, change_index<change::Enabled>() },
        { "window", "set_focusable", on, change_index<change::Focusable>() },
        { "window", "set_fullscreen", on, change_index<change::Fullscreen>() },
        { "window", "set_ignore_cursor_events", on, change_index<change::IgnoreCursorEvents>() },
        { "window", "set_maximizable", on, change_index<change::Maximizable>() },
        { "window", "set_minimizable", on, change_index<change::Minimizable>() },
        { "window", "set_progress_bar", { { "value", { { "progress", 50 } } } }, change_index<change::ProgressBar>() },
        { "window", "set_resizable", on, change_index<change::Resizable>() },
        { "window", "set_shadow", on, change_index<change::Shadow>() },
        { "window", "set_simple_fullscreen", on, change_index<change::SimpleFullscreen>() },
        { "window", "set_skip_taskbar", on, change_index<change::SkipTaskbar>() },
        { "window", "set_theme", { { "value", "dark" } }, change_index<change::ThemeOverride>() },
        { "window", "set_title", { { "value", "Notes" } }, change_index<change::Title>() },
        { "window", "set_title_bar_style", { { "value", "Overlay" } }, change_index<change::TitleBarStyle>() },
        { "window", "set_visible_on_all_workspaces", on, change_index<change::VisibleOnAllWorkspaces>() },
        { "webview", "webview_close", json::object(), change_index<change::Destroy>() },
        { "webview", "webview_hide", json::object(), change_index<change::WebViewHide>() },
        { "webview", "webview_show", json::object(), change_index<change::WebViewShow>() },
        { "webview", "set_webview_focus", json::object(), change_index<change::WebViewFocus>() },
        { "webview", "set_webview_zoom", { { "value", 1.5 } }, change_index<change::WebViewZoom>() },
        { "webview", "set_webview_background_color", { { "color", "#102030" } }, change_index<change::WebViewBackgroundColor>() },
        { "webview", "clear_all_browsing_data", json::object(), change_index<change::ClearBrowsingData>() },
        { "webview", "print", json::object(), change_index<change::Print>() },
    };
    for (auto const& row : cases)
        EXPECT_EQ(applied(row.module, row.command, row.payload).index(), row.kind) << row.command;
}

TEST_F(WindowModuleTest, ChangesCarryTheirValuesInPhysicalPixels)
{
    backend.window("main").scale = 2;

    auto size = applied("window", "set_size", { { "value", { { "Logical", { { "width", 100 }, { "height", 50.5 } } } } } });
    EXPECT_EQ(std::get<change::Size>(size).size.width, 200);
    EXPECT_EQ(std::get<change::Size>(size).size.height, 101);
    auto min = applied("window", "set_min_size", { { "value", { { "Physical", { { "width", 30 }, { "height", 40 } } } } } });
    ASSERT_TRUE(std::get<change::MinSize>(min).size);
    EXPECT_EQ(std::get<change::MinSize>(min).size->width, 30);
    auto position = applied("window", "set_position", { { "value", { { "Logical", { { "x", -10 }, { "y", 7 } } } } } });
    EXPECT_EQ(std::get<change::Position>(position).position.x, -20);
    EXPECT_EQ(std::get<change::Position>(position).position.y, 14);

    auto limits = applied("window", "set_size_constraints",
        { { "value", { { "minWidth", { { "Logical", 300 } } }, { "minHeight", nullptr }, { "maxWidth", { { "Physical", 900 } } } } } });
    auto const& bounds = std::get<change::Constraints>(limits).bounds;
    EXPECT_EQ(bounds.min_width, 600);
    EXPECT_FALSE(bounds.min_height);
    EXPECT_EQ(bounds.max_width, 900);
    EXPECT_FALSE(bounds.max_height);

    auto title = applied("window", "set_title", { { "value", "Inbox — 3" } });
    EXPECT_EQ(std::get<change::Title>(title).title, "Inbox — 3");
    auto attention = applied("window", "request_user_attention", { { "value", { { "type", "Critical" } } } });
    EXPECT_EQ(std::get<change::RequestAttention>(attention).kind, platform::AttentionKind::Critical);
    EXPECT_EQ(std::get<change::StartResizeDragging>(applied("window", "start_resize_dragging", { { "value", "NorthEast" } })).edge,
        platform::ResizeEdge::NorthEast);
    EXPECT_FALSE(std::get<change::Fullscreen>(applied("window", "set_fullscreen", { { "value", false } })).on);
    EXPECT_EQ(std::get<change::BadgeCount>(applied("window", "set_badge_count", { { "value", nullptr } })).count, std::nullopt);

    auto color = std::get<change::BackgroundColor>(applied("window", "set_background_color", { { "color", "#0a0B0cFe" } })).color;
    ASSERT_TRUE(color);
    EXPECT_EQ(color->red, 10);
    EXPECT_EQ(color->green, 11);
    EXPECT_EQ(color->blue, 12);
    EXPECT_EQ(color->alpha, 254);
    auto listed
        = std::get<change::WebViewBackgroundColor>(applied("webview", "set_webview_background_color", { { "color", { 1, 2, 3 } } })).color;
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->alpha, 255);
}

TEST_F(WindowModuleTest, AnIconComesFromAnImageThePageCreated)
{
    auto rid = call("image", "new", { { "rgba", { 1, 2, 3, 4, 5, 6, 7, 8 } }, { "width", 2 }, { "height", 1 } });
    ASSERT_TRUE(rid.ok) << rid.body;
    auto icon = std::get<change::Icon>(applied("window", "set_icon", { { "value", rid.json() } })).image;
    EXPECT_EQ(icon.width, 2u);
    EXPECT_EQ(icon.height, 1u);
    EXPECT_EQ(icon.pixels, (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6, 7, 8 }));

    // Closing the id later does not take the pixels from the window.
    ASSERT_TRUE(call("resources", "close", { { "rid", rid.json() } }).ok);
    EXPECT_EQ(call("window", "set_icon", { { "value", rid.json() } }).error(), "The resource id " + rid.json().dump() + " is invalid.");
    EXPECT_EQ(call("window", "set_icon", { { "value", "/tmp/icon.png" } }).error(), std::string(kDecodingPathUnsupported));
}

TEST_F(WindowModuleTest, TheLabelChoosesTheWindowAndAnUnknownOneFails)
{
    backend.add_window("second");
    EXPECT_EQ(applied("window", "hide", { { "label", "second" } }, "second").index(), change_index<change::Hide>());
    EXPECT_TRUE(backend.window("main").applied.empty());
    EXPECT_EQ(applied("window", "show", { { "label", "" } }, "main").index(), change_index<change::Show>());

    EXPECT_EQ(call("window", "hide", { { "label", "nowhere" } }).error(), "window not found");
    EXPECT_EQ(call("webview", "webview_hide", { { "label", "nowhere" } }).error(), "webview not found");
    // Arguments are read before the window is looked up.
    EXPECT_EQ(call("window", "set_title", { { "label", "nowhere" } }).error(),
        "invalid args `value` for command `set_title`: command set_title missing required key value");
}

TEST_F(WindowModuleTest, WhatThePlatformCannotDoIsAnsweredByName)
{
    backend.window("main").unsupported = { change_index<change::ProgressBar>(), change_index<change::Maximize>() };
    EXPECT_EQ(call("window", "set_progress_bar", { { "value", { { "status", "Normal" } } } }).error(),
        "Command set_progress_bar is not supported on this platform");
    EXPECT_EQ(call("window", "toggle_maximize", json::object()).error(), "Command toggle_maximize is not supported on this platform");
    EXPECT_EQ(call("window", "set_badge_label", { { "value", "new" } }).error(), "Command set_badge_label not found");

    for (auto command : { "create_webview", "reparent" })
        EXPECT_EQ(call("webview", command, { { "label", "main" }, { "window", "main" }, { "windowLabel", "main" } }).error(),
            "Command " + std::string(command) + " is not supported: every window holds exactly one web view")
            << command;
    EXPECT_EQ(call("webview", "set_webview_size", { { "value", { { "Physical", { { "width", 1 }, { "height", 1 } } } } } }).error(),
        "Command set_webview_size is not supported: a web view fills its window");
    EXPECT_EQ(call("webview", "set_webview_auto_resize", { { "value", true } }).body, "null");
    EXPECT_EQ(call("webview", "set_webview_auto_resize", { { "value", false } }).error(),
        "Command set_webview_auto_resize is not supported: a web view fills its window");
}

struct BadArgumentCase {
    char const* command;
    json payload;
    char const* argument;
};

TEST_F(WindowModuleTest, MalformedValuesAreArgumentErrors)
{
    std::vector<BadArgumentCase> const cases = {
        { "set_size", { { "value", nullptr } }, "value" },
        { "set_size", { { "value", { { "Physical", { { "width", -1 }, { "height", 5 } } } } } }, "value" },
        { "set_size", { { "value", { { "Pixels", { { "width", 1 }, { "height", 5 } } } } } }, "value" },
        { "set_position", { { "value", { { "Logical", { { "x", "1" }, { "y", 2 } } } } } }, "value" },
        { "set_size_constraints", { { "value", { { "minWidth", 300 } } } }, "value" },
        { "request_user_attention", { { "value", { { "type", "Loud" } } } }, "value" },
        { "start_resize_dragging", { { "value", "Up" } }, "value" },
        { "set_background_color", { { "color", "#12345" } }, "color" },
        { "set_background_color", { { "color", { 1, 2, 300 } } }, "color" },
        { "set_theme", { { "value", "sepia" } }, "value" },
        { "set_progress_bar", { { "value", { { "progress", 101 } } } }, "value" },
        { "set_fullscreen", { { "value", "yes" } }, "value" },
        { "set_badge_count", { { "value", 1.5 } }, "value" },
        { "set_icon", { { "value", nullptr } }, "value" },
        { "create", { { "options", { { "label", "bad label" } } } }, "options" },
        { "create", { { "options", { { "label", "ok" }, { "url", "file:///etc/passwd" } } } }, "options" },
        { "create", { { "options", { { "label", "ok" }, { "width", -5 } } } }, "options" },
    };
    for (auto const& row : cases) {
        auto message = call("window", row.command, row.payload).error();
        EXPECT_TRUE(message.starts_with("invalid args `" + std::string(row.argument) + "` for command `" + row.command + "`: "))
            << row.command << " " << row.payload.dump() << ": " << message;
    }
    EXPECT_TRUE(backend.window("main").applied.empty());
    EXPECT_TRUE(call("webview", "set_webview_zoom", { { "value", 0 } }).error().starts_with("invalid args `value`"));
}

TEST_F(WindowModuleTest, ToggleMaximizeFlipsWhateverTheWindowAllows)
{
    auto& main = backend.window("main");
    main.flags[platform::WindowFlag::Resizable] = false;
    EXPECT_EQ(applied("window", "toggle_maximize", json::object()).index(), change_index<change::Maximize>());
    EXPECT_EQ(applied("window", "toggle_maximize", json::object()).index(), change_index<change::Unmaximize>());

    // The double-click toggle leaves a window that is not resizable alone.
    main.applied.clear();
    EXPECT_EQ(call("window", "internal_toggle_maximize", json::object()).body, "null");
    EXPECT_TRUE(main.applied.empty());
}

TEST_F(WindowModuleTest, CreateOpensAWindowFromItsOptions)
{
    auto answer = call("window", "create",
        { { "options",
            { { "label", "notes/2" }, { "url", "/notes?id=2" }, { "title", "Note" }, { "width", 400 }, { "height", 300 }, { "x", 10 },
                { "y", 20 }, { "resizable", false }, { "alwaysOnTop", true }, { "unknownOption", 1 } } } });
    ASSERT_TRUE(answer.ok) << answer.body;
    ASSERT_EQ(opened.size(), 1u);
    auto const& config = opened[0];
    EXPECT_EQ(config.label, "notes/2");
    EXPECT_EQ(config.url.href(), "https://dev.quillet.norvane-apps.com/notes?id=2");
    EXPECT_EQ(config.title, "Note");
    EXPECT_EQ(config.width, 400);
    EXPECT_EQ(config.x, 10);
    EXPECT_FALSE(config.resizable);
    EXPECT_TRUE(config.always_on_top);

    // The page's own address when it names none; an existing label fails.
    ASSERT_TRUE(call("webview", "create_webview_window", { { "options", { { "label", "other" } } } }).ok);
    EXPECT_EQ(opened.back().url.href(), "https://dev.quillet.norvane-apps.com/?desktop=1");
    EXPECT_EQ(
        call("window", "create", { { "options", { { "label", "main" } } } }).error(), "a window with the label `main` already exists");
    EXPECT_EQ(opened.size(), 2u);
}

TEST(WindowModuleGrantsTest, TheProgramsOwnGrantsRefuseEveryChange)
{
    FakeBackend backend;
    auto bridge = make_bridge(compiled_in_grants());
    bridge->register_module(std::make_shared<WindowModule>(backend, WindowChangeServices {}));
    Caller caller;
    for (auto command : { "set_title", "close", "create", "set_badge_label" }) {
        auto answer = invoke(*bridge, caller, "window", command, { { "value", "x" } });
        EXPECT_EQ(answer.error(), "Command plugin:window|" + std::string(command) + " not allowed by ACL");
    }
    EXPECT_TRUE(backend.window("main").applied.empty());
}

} // namespace
