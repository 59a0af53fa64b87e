#pragma once

#include "platform/platform.h"
#include "platform/win32/webview2/webview2_sdk.h"

#include <optional>
#include <string_view>

namespace casement::platform {

// Whether a web message is one of the file drop forwarder's.
bool is_file_drag_message(std::string_view text);

// The drag event a forwarder message reports, with the dropped files' paths
// (read from the message's File objects) for a drop; nothing for a message
// that is not of the forwarder's form, or a drop without files.
std::optional<WindowEvent> read_file_drag_message(std::string_view text, ICoreWebView2WebMessageReceivedEventArgs*);

} // namespace casement::platform
