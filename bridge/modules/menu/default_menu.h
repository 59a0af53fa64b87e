#pragma once

// The shell's default menu: File (Quit), Edit (Undo, Redo, Cut, Copy, Paste,
// Select All), View (Full Screen), Window (Minimize, Maximize, Close Window)
// and Help (About the application).

#include "bridge/modules/menu/menu_node.h"
#include "bridge/modules/menu/menu_options_reader.h"
#include "context/app_context.h"
#include "platform/native_menu.h"

#include <memory>

namespace casement {

// What the About item of the application shows: its display name, version,
// authors and description.
platform::AboutMetadata about_app_metadata(AppContext const&);

std::shared_ptr<MenuNode> build_default_menu(MenuNodeMaker const& make_node, platform::AboutMetadata const& app_about);

} // namespace casement
