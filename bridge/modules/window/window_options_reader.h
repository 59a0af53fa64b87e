#pragma once

// The options object of a page's request for a new window with its web view:
// "label" (required: letters, digits, "-", "/", ":", "_"), "url" (absolute,
// or relative to the program's page), "title", "width", "height", "x", "y",
// "center", "minWidth", "minHeight", "maxWidth", "maxHeight" (logical
// units), and the switches "resizable", "maximizable", "minimizable",
// "closable", "fullscreen", "focus", "focusable", "maximized", "visible",
// "decorations", "alwaysOnTop", "alwaysOnBottom", "skipTaskbar" and
// "visibleOnAllWorkspaces". Other members are ignored.

#include "base/error.h"
#include "base/url.h"
#include "context/window_config.h"

#include <nlohmann/json.hpp>

namespace casement {

// A failure text describes the first member that is wrong.
ErrorOr<WindowConfig> read_window_options(nlohmann::json const& options, Url const& base);

bool is_valid_window_label(std::string_view);

} // namespace casement
