#pragma once

// The predefined menu items that are really window actions, carried out as
// the window changes a page may ask for, so that one rule decides them on
// every backend:
// - Hide hides the window only while another window stays visible; it would
//   otherwise leave the program unreachable (it has no tray icon), and
//   minimises instead.
// - Quit asks every window to close, as its close button does: a page that
//   listens for close requests may keep its window, and the program ends
//   with the last window.

#include "platform/native_menu.h"
#include "platform/platform.h"

#include <string_view>

namespace casement::platform {

// Carries out `item` shown on the window labelled `window_label`; false for
// the items that are not window actions (editing, About), which the backend
// carries out itself.
bool perform_window_item(Backend&, std::string_view window_label, PredefinedMenuItem item);

} // namespace casement::platform
