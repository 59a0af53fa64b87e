#pragma once

// The window changes that no backend of this program carries out: taskbar
// badges, progress and overlay icons, title bar styles, window effects and
// shadows, and cursor icons over a web view that sets its own cursor. Each
// backend's changer takes these answers over, so that a page is told the
// change is unsupported instead of getting a silent success.

#include "platform/window_change.h"

namespace casement::platform {

struct UnsupportedWindowChanges {
    bool operator()(change::BadgeCount const&) const { return false; }
    bool operator()(change::CursorIcon const&) const { return false; }
    bool operator()(change::Effects const&) const { return false; }
    bool operator()(change::OverlayIcon const&) const { return false; }
    bool operator()(change::ProgressBar const&) const { return false; }
    bool operator()(change::Shadow const&) const { return false; }
    bool operator()(change::TitleBarStyle const&) const { return false; }
};

} // namespace casement::platform
