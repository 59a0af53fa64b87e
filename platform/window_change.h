#pragma once

// A change that a page asks of a window or of the web view inside it. The
// core reads the page's arguments into one of these; each backend applies
// what its platform offers and reports the rest as unsupported, so that the
// page gets an answer naming the command instead of a silent success.

#include "platform/geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace casement::platform {

struct Rgba {
    uint8_t red { 0 };
    uint8_t green { 0 };
    uint8_t blue { 0 };
    uint8_t alpha { 255 };
};

// Minimum and maximum inner sizes in physical pixels; an absent bound is free.
struct SizeConstraints {
    std::optional<double> min_width {};
    std::optional<double> min_height {};
    std::optional<double> max_width {};
    std::optional<double> max_height {};
};

enum class ResizeEdge { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

enum class AttentionKind { None, Informational, Critical };

struct WindowChange {
    enum class Kind {
        // Window state.
        Center,
        Close, // asks the window to close, as its close button does
        Destroy, // closes it without asking
        Hide,
        Show,
        Maximize,
        Unmaximize,
        Minimize,
        Unminimize,
        Focus,
        StartDragging,
        StartResizeDragging, // edge
        RequestAttention, // attention
        // Geometry, in physical pixels.
        Size, // size
        MinSize, // optional_size
        MaxSize, // optional_size
        SizeConstraints, // constraints
        Position, // position
        CursorPosition, // position
        // Switches (on).
        AlwaysOnBottom,
        AlwaysOnTop,
        Closable,
        ContentProtected,
        CursorGrab,
        CursorVisible,
        Decorations,
        Enabled,
        Focusable,
        Fullscreen,
        IgnoreCursorEvents,
        Maximizable,
        Minimizable,
        Resizable,
        Shadow,
        SimpleFullscreen,
        SkipTaskbar,
        VisibleOnAllWorkspaces,
        // Values.
        Title, // text
        CursorIcon, // text
        Theme, // text: "light", "dark" or empty for the system's
        TitleBarStyle, // text
        BadgeCount, // number, absent to clear
        ProgressBar, // text (status) and number (progress)
        BackgroundColor, // color, absent for the default
        Icon, // icon
        OverlayIcon, // icon, empty for none
        Effects,
        // The web view inside the window.
        WebviewShow,
        WebviewHide,
        WebviewFocus,
        WebviewZoom, // number
        WebviewBackgroundColor, // color
        ClearBrowsingData,
        Print,
    };

    Kind kind { Kind::Show };
    bool on { false };
    Size size {};
    std::optional<Size> optional_size {};
    Position position {};
    SizeConstraints constraints {};
    ResizeEdge edge { ResizeEdge::East };
    AttentionKind attention { AttentionKind::None };
    std::string text {};
    std::optional<double> number {};
    std::optional<Rgba> color {};
    // RGBA pixels, rows top to bottom; empty for no icon.
    uint32_t icon_width { 0 };
    uint32_t icon_height { 0 };
    std::vector<uint8_t> icon_pixels {};
};

} // namespace casement::platform
