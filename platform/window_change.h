#pragma once

// A change that a page asks of a window or of the web view inside it. Each
// change is a small type of its own carrying exactly its data; the core reads
// the page's arguments into one of them, and each backend applies what its
// platform offers and reports the rest as unsupported, so that the page gets
// an answer naming the command instead of a silent success. Sizes and
// positions are physical pixels.

#include "platform/geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace casement::platform {

struct Rgba {
    uint8_t red { 0 };
    uint8_t green { 0 };
    uint8_t blue { 0 };
    uint8_t alpha { 255 };
};

// An RGBA image a change carries: rows top to bottom, 4 bytes a pixel.
struct OwnedRgbaImage {
    uint32_t width { 0 };
    uint32_t height { 0 };
    std::vector<uint8_t> pixels;
};

// Minimum and maximum inner sizes; an absent bound is free.
struct SizeConstraints {
    std::optional<double> min_width {};
    std::optional<double> min_height {};
    std::optional<double> max_width {};
    std::optional<double> max_height {};
};

enum class ResizeEdge { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

enum class AttentionKind { None, Informational, Critical };

namespace change {

// Window state.
struct Center { };
struct Close { }; // asks the window to close, as its close button does
struct Destroy { }; // closes it without asking
struct Hide { };
struct Show { };
struct Maximize { };
struct Unmaximize { };
struct Minimize { };
struct Unminimize { };
struct Focus { };
struct StartDragging { };
struct StartResizeDragging {
    ResizeEdge edge { ResizeEdge::East };
};
struct RequestAttention {
    AttentionKind kind { AttentionKind::None };
};

// Geometry.
struct Size {
    platform::Size size;
};
struct MinSize {
    std::optional<platform::Size> size; // absent: no minimum
};
struct MaxSize {
    std::optional<platform::Size> size; // absent: no maximum
};
struct Constraints {
    SizeConstraints bounds;
};
struct Position {
    platform::Position position;
};
struct CursorPosition {
    platform::Position position; // relative to the client area
};

// Switches.
struct AlwaysOnBottom {
    bool on { false };
};
struct AlwaysOnTop {
    bool on { false };
};
struct Closable {
    bool on { false };
};
struct ContentProtected {
    bool on { false };
};
struct CursorGrab {
    bool on { false };
};
struct CursorVisible {
    bool on { false };
};
struct Decorations {
    bool on { false };
};
struct Enabled {
    bool on { false };
};
struct Focusable {
    bool on { false };
};
struct Fullscreen {
    bool on { false };
};
struct IgnoreCursorEvents {
    bool on { false };
};
struct Maximizable {
    bool on { false };
};
struct Minimizable {
    bool on { false };
};
struct Resizable {
    bool on { false };
};
struct Shadow {
    bool on { false };
};
struct SimpleFullscreen {
    bool on { false };
};
struct SkipTaskbar {
    bool on { false };
};
struct VisibleOnAllWorkspaces {
    bool on { false };
};

// Values.
struct Title {
    std::string title;
};
struct CursorIcon {
    std::string icon;
};
struct ThemeOverride {
    std::optional<Theme> theme; // absent: follow the system
};
struct TitleBarStyle {
    std::string style;
};
struct BadgeCount {
    std::optional<int64_t> count; // absent: clear the badge
};
struct ProgressBar {
    std::optional<std::string> status;
    std::optional<double> progress; // 0 to 100
};
struct BackgroundColor {
    std::optional<Rgba> color; // absent: the default
};
struct Icon {
    OwnedRgbaImage image;
};
struct OverlayIcon {
    std::optional<OwnedRgbaImage> image; // absent: none
};
struct Effects { };

// The web view inside the window.
struct WebViewShow { };
struct WebViewHide { };
struct WebViewFocus { };
struct WebViewZoom {
    double factor { 1 };
};
struct WebViewBackgroundColor {
    std::optional<Rgba> color; // absent: the default
};
struct ClearBrowsingData { };
struct Print { };

} // namespace change

using WindowChange = std::variant<change::Center, change::Close, change::Destroy, change::Hide, change::Show, change::Maximize,
    change::Unmaximize, change::Minimize, change::Unminimize, change::Focus, change::StartDragging, change::StartResizeDragging,
    change::RequestAttention, change::Size, change::MinSize, change::MaxSize, change::Constraints, change::Position, change::CursorPosition,
    change::AlwaysOnBottom, change::AlwaysOnTop, change::Closable, change::ContentProtected, change::CursorGrab, change::CursorVisible,
    change::Decorations, change::Enabled, change::Focusable, change::Fullscreen, change::IgnoreCursorEvents, change::Maximizable,
    change::Minimizable, change::Resizable, change::Shadow, change::SimpleFullscreen, change::SkipTaskbar, change::VisibleOnAllWorkspaces,
    change::Title, change::CursorIcon, change::ThemeOverride, change::TitleBarStyle, change::BadgeCount, change::ProgressBar,
    change::BackgroundColor, change::Icon, change::OverlayIcon, change::Effects, change::WebViewShow, change::WebViewHide,
    change::WebViewFocus, change::WebViewZoom, change::WebViewBackgroundColor, change::ClearBrowsingData, change::Print>;

} // namespace casement::platform
