#include "bridge/modules/image_module.h"
#include "bridge/modules/resources_module.h"
#include "bridge/modules/window_module.h"
#include "bridge/resources/image_argument.h"

#include "fake_backend.h"
#include "module_call_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace casement;
using namespace casement::testing;
using nlohmann::json;
using Kind = platform::WindowChange::Kind;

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
        bridge->register_module(std::make_shared<WebviewModule>(backend, services));
        bridge->register_module(std::make_shared<ImageModule>(resources));
        bridge->register_module(std::make_shared<ResourcesModule>(resources));
    }

    Answer call(std::string_view module, std::string_view command, json const& payload) { return invoke(*bridge, caller, module, command, payload); }

    // The one change a successful call applied to `label`.
    platform::WindowChange applied(std::string_view module, std::string_view command, json const& payload, std::string_view label = "main")
    {
        auto& window = backend.window(label);
        window.applied.clear();
        auto answer = call(module, command, payload);
        EXPECT_TRUE(answer.ok) << command << ": " << answer.body;
        EXPECT_EQ(answer.body, "null") << command;
        EXPECT_EQ(window.applied.size(), 1u) << command;
        return window.applied.empty() ? platform::WindowChange { .kind = Kind::Effects } : window.applied.back();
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
    Kind kind;
};

TEST_F(WindowModuleTest, EveryChangeCommandReachesTheWindowAsItsChange)
{
    json const on = { { "value", true } };
    std::vector<ChangeCase> const cases = {
        { "window", "center", json::object(), Kind::Center },
        { "window", "close", json::object(), Kind::Close },
        { "window", "destroy", json::object(), Kind::Destroy },
        { "window", "hide", json::object(), Kind::Hide },
        { "window", "show", json::object(), Kind::Show },
        { "window", "maximize", json::object(), Kind::Maximize },
        { "window", "minimize", json::object(), Kind::Minimize },
        { "window", "unmaximize", json::object(), Kind::Unmaximize },
        { "window", "unminimize", json::object(), Kind::Unminimize },
        { "window", "set_focus", json::object(), Kind::Focus },
        { "window", "start_dragging", json::object(), Kind::StartDragging },
        { "window", "request_user_attention", { { "value", nullptr } }, Kind::RequestAttention },
        { "window", "start_resize_dragging", { { "value", "SouthWest" } }, Kind::StartResizeDragging },
        { "window", "set_background_color", { { "color", nullptr } }, Kind::BackgroundColor },
        { "window", "set_size", { { "value", { { "Physical", { { "width", 10 }, { "height", 20 } } } } } }, Kind::Size },
        { "window", "set_min_size", { { "value", nullptr } }, Kind::MinSize },
        { "window", "set_max_size", { { "value", nullptr } }, Kind::MaxSize },
        { "window", "set_position", { { "value", { { "Physical", { { "x", 1 }, { "y", 2 } } } } } }, Kind::Position },
        { "window", "set_cursor_position", { { "value", { { "Physical", { { "x", 1 }, { "y", 2 } } } } } }, Kind::CursorPosition },
        { "window", "set_size_constraints", { { "value", json::object() } }, Kind::SizeConstraints },
        { "window", "set_overlay_icon", { { "value", nullptr } }, Kind::OverlayIcon },
        { "window", "set_effects", { { "value", nullptr } }, Kind::Effects },
        { "window", "set_always_on_bottom", on, Kind::AlwaysOnBottom },
        { "window", "set_always_on_top", on, Kind::AlwaysOnTop },
        { "window", "set_badge_count", { { "value", 3 } }, Kind::BadgeCount },
        { "window", "set_closable", on, Kind::Closable },
        { "window", "set_content_protected", on, Kind::ContentProtected },
        { "window", "set_cursor_grab", on, Kind::CursorGrab },
        { "window", "set_cursor_icon", { { "value", "crosshair" } }, Kind::CursorIcon },
        { "window", "set_cursor_visible", on, Kind::CursorVisible },
        { "window", "set_decorations", on, Kind::Decorations },
        { "window", "set_enabled", on, Kind::Enabled },
        { "window", "set_focusable", on, Kind::Focusable },
        { "window", "set_fullscreen", on, Kind::Fullscreen },
        { "window", "set_ignore_cursor_events", on, Kind::IgnoreCursorEvents },
        { "window", "set_maximizable", on, Kind::Maximizable },
        { "window", "set_minimizable", on, Kind::Minimizable },
        { "window", "set_progress_bar", { { "value", { { "progress", 50 } } } }, Kind::ProgressBar },
        { "window", "set_resizable", on, Kind::Resizable },
        { "window", "set_shadow", on, Kind::Shadow },
        { "window", "set_simple_fullscreen", on, Kind::SimpleFullscreen },
        { "window", "set_skip_taskbar", on, Kind::SkipTaskbar },
        { "window", "set_theme", { { "value", "dark" } }, Kind::Theme },
        { "window", "set_title", { { "value", "Notes" } }, Kind::Title },
        { "window", "set_title_bar_style", { { "value", "Overlay" } }, Kind::TitleBarStyle },
        { "window", "set_visible_on_all_workspaces", on, Kind::VisibleOnAllWorkspaces },
        { "webview", "webview_close", json::object(), Kind::Destroy },
        { "webview", "webview_hide", json::object(), Kind::WebviewHide },
        { "webview", "webview_show", json::object(), Kind::WebviewShow },
        { "webview", "set_webview_focus", json::object(), Kind::WebviewFocus },
        { "webview", "set_webview_zoom", { { "value", 1.5 } }, Kind::WebviewZoom },
        { "webview", "set_webview_background_color", { { "color", "#102030" } }, Kind::WebviewBackgroundColor },
        { "webview", "clear_all_browsing_data", json::object(), Kind::ClearBrowsingData },
        { "webview", "print", json::object(), Kind::Print },
    };
    for (auto const& row : cases)
        EXPECT_EQ(applied(row.module, row.command, row.payload).kind, row.kind) << row.command;
}

TEST_F(WindowModuleTest, ChangesCarryTheirValuesInPhysicalPixels)
{
    backend.window("main").scale = 2;

    auto size = applied("window", "set_size", { { "value", { { "Logical", { { "width", 100 }, { "height", 50.5 } } } } } });
    EXPECT_EQ(size.size.width, 200);
    EXPECT_EQ(size.size.height, 101);
    auto min = applied("window", "set_min_size", { { "value", { { "Physical", { { "width", 30 }, { "height", 40 } } } } } });
    ASSERT_TRUE(min.optional_size);
    EXPECT_EQ(min.optional_size->width, 30);
    auto position = applied("window", "set_position", { { "value", { { "Logical", { { "x", -10 }, { "y", 7 } } } } } });
    EXPECT_EQ(position.position.x, -20);
    EXPECT_EQ(position.position.y, 14);

    auto limits = applied("window", "set_size_constraints",
        { { "value", { { "minWidth", { { "Logical", 300 } } }, { "minHeight", nullptr }, { "maxWidth", { { "Physical", 900 } } } } } });
    EXPECT_EQ(limits.constraints.min_width, 600);
    EXPECT_FALSE(limits.constraints.min_height);
    EXPECT_EQ(limits.constraints.max_width, 900);
    EXPECT_FALSE(limits.constraints.max_height);

    auto title = applied("window", "set_title", { { "value", "Inbox — 3" } });
    EXPECT_EQ(title.text, "Inbox — 3");
    auto attention = applied("window", "request_user_attention", { { "value", { { "type", "Critical" } } } });
    EXPECT_EQ(attention.attention, platform::AttentionKind::Critical);
    EXPECT_EQ(applied("window", "start_resize_dragging", { { "value", "NorthEast" } }).edge, platform::ResizeEdge::NorthEast);
    EXPECT_FALSE(applied("window", "set_fullscreen", { { "value", false } }).on);
    EXPECT_EQ(applied("window", "set_badge_count", { { "value", nullptr } }).number, std::nullopt);

    auto color = applied("window", "set_background_color", { { "color", "#0a0B0cFe" } });
    ASSERT_TRUE(color.color);
    EXPECT_EQ(color.color->red, 10);
    EXPECT_EQ(color.color->green, 11);
    EXPECT_EQ(color.color->blue, 12);
    EXPECT_EQ(color.color->alpha, 254);
    auto listed = applied("webview", "set_webview_background_color", { { "color", { 1, 2, 3 } } });
    ASSERT_TRUE(listed.color);
    EXPECT_EQ(listed.color->alpha, 255);
}

TEST_F(WindowModuleTest, AnIconComesFromAnImageThePageCreated)
{
    auto rid = call("image", "new", { { "rgba", { 1, 2, 3, 4, 5, 6, 7, 8 } }, { "width", 2 }, { "height", 1 } });
    ASSERT_TRUE(rid.ok) << rid.body;
    auto icon = applied("window", "set_icon", { { "value", rid.json() } });
    EXPECT_EQ(icon.icon_width, 2u);
    EXPECT_EQ(icon.icon_height, 1u);
    EXPECT_EQ(icon.icon_pixels, (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6, 7, 8 }));

    // Closing the id later does not take the pixels from the window.
    ASSERT_TRUE(call("resources", "close", { { "rid", rid.json() } }).ok);
    EXPECT_EQ(call("window", "set_icon", { { "value", rid.json() } }).error(), "The resource id " + rid.json().dump() + " is invalid.");
    EXPECT_EQ(call("window", "set_icon", { { "value", "/tmp/icon.png" } }).error(), std::string(kDecodingPathUnsupported));
}

TEST_F(WindowModuleTest, TheLabelChoosesTheWindowAndAnUnknownOneFails)
{
    backend.add_window("second");
    EXPECT_EQ(applied("window", "hide", { { "label", "second" } }, "second").kind, Kind::Hide);
    EXPECT_TRUE(backend.window("main").applied.empty());
    EXPECT_EQ(applied("window", "show", { { "label", "" } }, "main").kind, Kind::Show);

    EXPECT_EQ(call("window", "hide", { { "label", "nowhere" } }).error(), "window not found");
    EXPECT_EQ(call("webview", "webview_hide", { { "label", "nowhere" } }).error(), "webview not found");
    // Arguments are read before the window is looked up.
    EXPECT_EQ(call("window", "set_title", { { "label", "nowhere" } }).error(),
        "invalid args `value` for command `set_title`: command set_title missing required key value");
}

TEST_F(WindowModuleTest, WhatThePlatformCannotDoIsAnsweredByName)
{
    backend.window("main").unsupported = { Kind::ProgressBar, Kind::Maximize };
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
    EXPECT_EQ(applied("window", "toggle_maximize", json::object()).kind, Kind::Maximize);
    EXPECT_EQ(applied("window", "toggle_maximize", json::object()).kind, Kind::Unmaximize);

    // The double-click toggle leaves a window that is not resizable alone.
    main.applied.clear();
    EXPECT_EQ(call("window", "internal_toggle_maximize", json::object()).body, "null");
    EXPECT_TRUE(main.applied.empty());
}

TEST_F(WindowModuleTest, CreateOpensAWindowFromItsOptions)
{
    auto answer = call("window", "create",
        { { "options", { { "label", "notes/2" }, { "url", "/notes?id=2" }, { "title", "Note" }, { "width", 400 }, { "height", 300 },
                           { "x", 10 }, { "y", 20 }, { "resizable", false }, { "alwaysOnTop", true }, { "unknownOption", 1 } } } });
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
    EXPECT_EQ(call("window", "create", { { "options", { { "label", "main" } } } }).error(), "a window with the label `main` already exists");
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
