#pragma once

// The commands of the "window" and "webview" modules that change a window or
// its web view (show, hide, set_title, set_size, create, ...). This program's
// grants refuse all of them to its own pages; they are served for programs
// that grant them. Each reads its arguments into a platform::WindowChange;
// what the platform cannot do is answered "Command {} is not supported on
// this platform".

#include "base/error.h"
#include "base/url.h"
#include "bridge/module.h"
#include "bridge/resources/resource_table.h"
#include "context/window_config.h"
#include "platform/platform.h"

#include <functional>
#include <memory>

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

void add_window_change_commands(CommandTable&, platform::Backend&, WindowChangeServices const&);
void add_webview_change_commands(CommandTable&, platform::Backend&, WindowChangeServices const&);

} // namespace casement
