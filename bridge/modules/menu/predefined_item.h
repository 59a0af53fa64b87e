#pragma once

// Predefined menu items: entries whose action the platform performs (copy,
// paste, quit, …), named by the page as in its "item" option.

#include "platform/native_menu.h"

#include <optional>
#include <string>
#include <string_view>

namespace casement {

std::optional<platform::PredefinedMenuItem> parse_predefined_item(std::string_view name);

// The text shown when the page gives none. The About entry names the
// application when its metadata does.
std::string default_predefined_text(platform::PredefinedMenuItem, platform::AboutMetadata const* about);

// The usual shortcut of the item on this platform, if it has one.
std::optional<platform::MenuAccelerator> default_predefined_accelerator(platform::PredefinedMenuItem);

} // namespace casement
