#pragma once

// How the "window" and "webview" modules serve the commands that change a
// window or its web view (show, hide, set_title, set_size, create, ...).
// This program's grants refuse all of them to its own pages; they are served
// for programs that grant them. Each command reads its arguments into a
// platform::WindowChange; what the platform cannot do is answered
// "Command {} is not supported on this platform".

#include "base/error.h"
#include "base/url.h"
#include "bridge/dispatch/module.h"
#include "bridge/resources/resource_table.h"
#include "context/window_config.h"
#include "platform/platform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace casement {

struct WindowChangeServices {
    // Where images named by resource id live (window icons).
    std::shared_ptr<ResourceTable> resources;
    // Opens a window with its web view and reports it to the pages; without
    // it, requests for new windows are answered as unsupported.
    std::function<ErrorOr<void>(WindowConfig const&)> open_window;
    // What a relative "url" of a new window's options is resolved against.
    Url page;
};

// A change as read from the page, before its window is known: logical sizes
// and positions become pixels with that window's scale factor.
using ScaledChange = std::function<platform::WindowChange(double scale)>;
using ChangeReader = std::function<ErrorOr<ScaledChange>(CommandCall const&)>;

// A change that carries no logical values.
ScaledChange unscaled(platform::WindowChange);

// A reader of a change without arguments.
template<typename Change> ChangeReader plain()
{
    return [](CommandCall const&) -> ErrorOr<ScaledChange> { return unscaled(Change {}); };
}

// A reader of the optional "color" argument: [r, g, b], [r, g, b, a] with
// numbers 0-255, "#rrggbb" or "#rrggbbaa"; null or absent for the default.
ErrorOr<std::optional<platform::Rgba>> read_optional_color(CommandCall const&, char const* name);

template<typename Change> ChangeReader color_value()
{
    return [](CommandCall const& call) -> ErrorOr<ScaledChange> {
        auto color = TRY(read_optional_color(call, "color"));
        return unscaled(Change { color });
    };
}

// Whose window a command changes: the one its "label" names (the caller's
// when absent or empty), or always the caller's.
enum class ChangeTarget { Labelled, Caller };

// Reads the change, finds its window, applies it and answers null, or
// "not supported on this platform" when the platform has no such feature.
ModuleCommand::Function serve_change(platform::Backend&, ChangeReader, ChangeTarget, char const* not_found);

// Opens a new window from the options object in argument `options_name`.
ModuleCommand::Function open_window(platform::Backend&, WindowChangeServices const&, char const* options_name);

Error unsupported_on_platform(CommandCall const&);

// The change commands of each module.
void add_window_change_commands(CommandTable&, platform::Backend&, WindowChangeServices const&);

} // namespace casement
