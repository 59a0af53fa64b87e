#pragma once

// The changes a page may ask of a Win32 window, one function per kind of
// change. Each returns false when Windows has no such feature. Sizes and
// positions arrive in physical pixels.

#include "platform/win32/win32_window.h"

#include <optional>
#include <string>

namespace casement::platform::window_changes {

bool center(Win32Window&);
bool close(Win32Window&);
bool destroy(Win32Window&);
bool set_visible(Win32Window&, bool visible);
bool maximize(Win32Window&, bool maximized);
bool minimize(Win32Window&, bool minimized);
bool focus(Win32Window&);
bool start_dragging(Win32Window&);
bool start_resize_dragging(Win32Window&, ResizeEdge);
bool request_attention(Win32Window&, AttentionKind);
bool set_size(Win32Window&, Size);
bool set_min_size(Win32Window&, std::optional<Size>);
bool set_max_size(Win32Window&, std::optional<Size>);
bool set_size_constraints(Win32Window&, SizeConstraints const&);
bool set_position(Win32Window&, Position);
bool set_cursor_position(Win32Window&, Position);
bool set_always_on_bottom(Win32Window&, bool);
bool set_always_on_top(Win32Window&, bool);
bool set_closable(Win32Window&, bool);
bool set_content_protected(Win32Window&, bool);
bool set_cursor_grab(Win32Window&, bool);
bool set_cursor_visible(Win32Window&, bool);
bool set_decorations(Win32Window&, bool);
bool set_enabled(Win32Window&, bool);
bool set_focusable(Win32Window&, bool);
bool set_fullscreen(Win32Window&, bool);
bool set_ignore_cursor_events(Win32Window&, bool);
bool set_maximizable(Win32Window&, bool);
bool set_minimizable(Win32Window&, bool);
bool set_resizable(Win32Window&, bool);
bool set_skip_taskbar(Win32Window&, bool);
bool set_title(Win32Window&, std::string const&);
bool set_theme(Win32Window&, std::optional<Theme>);
bool set_icon(Win32Window&, OwnedRgbaImage const&);

} // namespace casement::platform::window_changes
