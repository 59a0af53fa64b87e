#pragma once

// Keyboard shortcuts of menu items as the page writes them: modifiers and one
// key joined by "+", such as "CmdOrCtrl+Shift+S", "Alt+F4" or "Ctrl++".
// Letters compare without regard to case. On this platform "CmdOrCtrl" is
// the Control key and "Cmd", "Command", "Meta" and "Super" the logo key.

#include "base/error.h"
#include "platform/native_menu.h"

#include <string_view>

namespace casement {

// Fails with "invalid accelerator `<text>`: <reason>".
ErrorOr<platform::MenuAccelerator> parse_accelerator(std::string_view text);

} // namespace casement
