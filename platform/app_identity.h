#pragma once

// The program's identity as the desktop sees it: what the taskbar or dock
// groups its windows under and matches them with the installed launcher
// (Start-menu shortcut, desktop entry). It is the application id, so the
// window, the launcher and the data folder all carry one name.

#include <string_view>

namespace casement::platform {

// Gives the process `app_id` as its identity. Called once, before the backend
// starts its toolkit and before any window exists: the identity is read when
// a window is first shown.
void set_application_identity(std::string_view app_id);

} // namespace casement::platform
