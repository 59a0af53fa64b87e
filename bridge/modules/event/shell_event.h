#pragma once

// The events the shell itself emits about its windows, web views and files
// dragged onto them. Their names are kShellEventPrefix + a suffix.

#include <string>
#include <string_view>

namespace casement {

inline constexpr std::string_view kShellEventPrefix = "casement://";

// Which listeners of a shell event receive it. Listeners with target "Any"
// always do.
enum class ShellEventRule {
    // Listeners aimed at the window: "Window" or "WebViewWindow" with its label.
    Window,
    // Listeners with any labelled target carrying the label.
    Label,
    // Every listener of the event.
    All,
};

namespace shell_event {

// Window rule.
inline constexpr std::string_view kResize = "resize";
inline constexpr std::string_view kMove = "move";
inline constexpr std::string_view kCloseRequested = "close-requested";
inline constexpr std::string_view kDestroyed = "destroyed";
inline constexpr std::string_view kFocus = "focus";
inline constexpr std::string_view kBlur = "blur";
inline constexpr std::string_view kScaleChange = "scale-change";
inline constexpr std::string_view kThemeChanged = "theme-changed";
// Label rule while every web view of the window carries the window's label,
// else the window rule.
inline constexpr std::string_view kDragEnter = "drag-enter";
inline constexpr std::string_view kDragOver = "drag-over";
inline constexpr std::string_view kDragDrop = "drag-drop";
inline constexpr std::string_view kDragLeave = "drag-leave";
// To all.
inline constexpr std::string_view kWindowCreated = "window-created";
inline constexpr std::string_view kWebViewCreated = "webview-created";

} // namespace shell_event

inline std::string shell_event_name(std::string_view suffix)
{
    std::string name(kShellEventPrefix);
    name += suffix;
    return name;
}

} // namespace casement
