#pragma once

// One entry of the window list: everything a window and its web view are
// created from. Sizes and positions are logical pixels. An absent optional
// means the platform's default applies.

#include "base/url.h"

#include <optional>
#include <string>

namespace casement {

enum class TitleBarStyle { Visible, Transparent, Overlay };
enum class ScrollBarStyle { Default, FluentOverlay };
enum class ThemeSetting { Light, Dark };

struct WindowConfig {
    std::string label { "main" };
    bool create { true };
    // The page the web view loads. Addresses of the program's own origin are
    // not used by this program's one window.
    Url url;
    std::optional<std::string> user_agent;
    bool drag_drop_enabled { true };
    bool center { false };
    std::optional<double> x, y;
    double width { 800.0 };
    double height { 600.0 };
    std::optional<double> min_width, min_height;
    std::optional<double> max_width, max_height;
    bool prevent_overflow { false };
    bool resizable { true };
    bool maximizable { true };
    bool minimizable { true };
    bool closable { true };
    std::string title;
    bool fullscreen { false };
    bool focus { true };
    bool focusable { true };
    bool transparent { false };
    bool maximized { false };
    bool visible { true };
    bool decorations { true };
    bool always_on_bottom { false };
    bool always_on_top { false };
    bool visible_on_all_workspaces { false };
    bool content_protected { false };
    bool skip_taskbar { false };
    std::optional<std::string> window_classname;
    std::optional<ThemeSetting> theme; // absent: follow the system
    TitleBarStyle title_bar_style { TitleBarStyle::Visible };
    bool hidden_title { false };
    bool accept_first_mouse { false };
    std::optional<std::string> tabbing_identifier;
    std::optional<std::string> additional_browser_args;
    bool shadow { true };
    bool incognito { false };
    std::optional<std::string> parent;
    std::optional<Url> proxy_url;
    bool zoom_hotkeys_enabled { false };
    bool browser_extensions_enabled { false };
    bool use_https_scheme { false };
    // Ignored: every web view of this program is created without developer tools.
    std::optional<bool> devtools;
    std::optional<std::string> background_color;
    bool javascript_disabled { false };
    bool allow_link_preview { true };
    bool disable_input_accessory_view { false };
    std::optional<std::string> data_directory;
    ScrollBarStyle scroll_bar_style { ScrollBarStyle::Default };
    bool general_autofill_enabled { true };
};

} // namespace casement
