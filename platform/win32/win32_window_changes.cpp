#include "platform/win32/win32_window_changes.h"
#include "platform/core/size_limits.h"
#include "platform/core/unsupported_window_changes.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_icon.h"
#include "platform/win32/win32_monitor.h"
#include "platform/win32/win32_text.h"

#include <cmath>

namespace casement::platform::window_changes {

namespace {

LONG_PTR style_of(HWND window)
{
    return GetWindowLongPtrW(window, GWL_STYLE);
}
LONG_PTR extended_style_of(HWND window)
{
    return GetWindowLongPtrW(window, GWL_EXSTYLE);
}

// Switches style bits and lets Windows redraw the frame, keeping the size.
void set_style_bits(HWND window, int which, LONG_PTR bits, bool on)
{
    LONG_PTR style = GetWindowLongPtrW(window, which);
    SetWindowLongPtrW(window, which, on ? (style | bits) : (style & ~bits));
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The outer size for an inner size at the window's current styles and scale.
SIZE outer_for_inner(HWND window, Size inner)
{
    RECT frame { 0, 0, static_cast<LONG>(std::lround(inner.width)), static_cast<LONG>(std::lround(inner.height)) };
    adjust_frame_for_dpi(
        frame, static_cast<DWORD>(style_of(window)), GetMenu(window) != nullptr, static_cast<DWORD>(extended_style_of(window)), window);
    return { frame.right - frame.left, frame.bottom - frame.top };
}

// Windows applies a changed limit at the next size change; this is one.
void enforce_size_limits(Win32Window& window)
{
    auto size = window.outer_size();
    SetWindowPos(window.handle(), nullptr, 0, 0, static_cast<int>(size.width), static_cast<int>(size.height),
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

bool center(Win32Window& window)
{
    HWND handle = window.handle();
    MONITORINFO info {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &info))
        return true;
    RECT frame {};
    GetWindowRect(handle, &frame);
    LONG width = frame.right - frame.left;
    LONG height = frame.bottom - frame.top;
    LONG x = info.rcWork.left + (info.rcWork.right - info.rcWork.left - width) / 2;
    LONG y = info.rcWork.top + (info.rcWork.bottom - info.rcWork.top - height) / 2;
    SetWindowPos(handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool close(Win32Window& window)
{
    // Asked once the current message is handled, as the close button would.
    PostMessageW(window.handle(), WM_CLOSE, 0, 0);
    return true;
}

bool destroy(Win32Window& window)
{
    window.later([](Win32Window& later) {
        if (later.handle())
            DestroyWindow(later.handle());
    });
    return true;
}

bool set_visible(Win32Window& window, bool visible)
{
    ShowWindow(window.handle(), visible ? SW_SHOW : SW_HIDE);
    return true;
}

bool maximize(Win32Window& window, bool maximized)
{
    ShowWindow(window.handle(), maximized ? SW_MAXIMIZE : SW_RESTORE);
    return true;
}

bool minimize(Win32Window& window, bool minimized)
{
    ShowWindow(window.handle(), minimized ? SW_MINIMIZE : SW_RESTORE);
    return true;
}

bool focus(Win32Window& window)
{
    SetForegroundWindow(window.handle());
    SetFocus(window.handle());
    return true;
}

bool start_dragging(Win32Window& window)
{
    ReleaseCapture();
    PostMessageW(window.handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    return true;
}

bool start_resize_dragging(Win32Window& window, ResizeEdge edge)
{
    WPARAM hit = HTBOTTOMRIGHT;
    switch (edge) {
    case ResizeEdge::East:
        hit = HTRIGHT;
        break;
    case ResizeEdge::North:
        hit = HTTOP;
        break;
    case ResizeEdge::NorthEast:
        hit = HTTOPRIGHT;
        break;
    case ResizeEdge::NorthWest:
        hit = HTTOPLEFT;
        break;
    case ResizeEdge::South:
        hit = HTBOTTOM;
        break;
    case ResizeEdge::SouthEast:
        hit = HTBOTTOMRIGHT;
        break;
    case ResizeEdge::SouthWest:
        hit = HTBOTTOMLEFT;
        break;
    case ResizeEdge::West:
        hit = HTLEFT;
        break;
    }
    ReleaseCapture();
    PostMessageW(window.handle(), WM_NCLBUTTONDOWN, hit, 0);
    return true;
}

bool request_attention(Win32Window& window, AttentionKind kind)
{
    FLASHWINFO flash {};
    flash.cbSize = sizeof(flash);
    flash.hwnd = window.handle();
    switch (kind) {
    case AttentionKind::None:
        flash.dwFlags = FLASHW_STOP;
        break;
    case AttentionKind::Informational:
        flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
        flash.uCount = 1;
        break;
    case AttentionKind::Critical:
        flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
        break;
    }
    FlashWindowEx(&flash);
    return true;
}

bool set_size(Win32Window& window, Size inner)
{
    auto outer = outer_for_inner(window.handle(), inner);
    SetWindowPos(window.handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool set_min_size(Win32Window& window, std::optional<Size> size)
{
    window.size_limits() = with_minimum_size(window.size_limits(), size, window.scale_factor());
    enforce_size_limits(window);
    return true;
}

bool set_max_size(Win32Window& window, std::optional<Size> size)
{
    window.size_limits() = with_maximum_size(window.size_limits(), size, window.scale_factor());
    enforce_size_limits(window);
    return true;
}

bool set_size_constraints(Win32Window& window, SizeConstraints const& constraints)
{
    window.size_limits() = logical_size_limits(constraints, window.scale_factor());
    enforce_size_limits(window);
    return true;
}

bool set_position(Win32Window& window, Position position)
{
    SetWindowPos(window.handle(), nullptr, static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y)), 0, 0,
        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool set_cursor_position(Win32Window& window, Position position)
{
    POINT point { static_cast<LONG>(std::lround(position.x)), static_cast<LONG>(std::lround(position.y)) };
    ClientToScreen(window.handle(), &point);
    SetCursorPos(point.x, point.y);
    return true;
}

bool set_always_on_bottom(Win32Window& window, bool on)
{
    SetWindowPos(window.handle(), on ? HWND_BOTTOM : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

bool set_always_on_top(Win32Window& window, bool on)
{
    SetWindowPos(window.handle(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

bool set_closable(Win32Window& window, bool on)
{
    EnableMenuItem(GetSystemMenu(window.handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    return true;
}

bool set_content_protected(Win32Window& window, bool on)
{
    // WDA_EXCLUDEFROMCAPTURE where known, else the older black-out mode.
    if (!SetWindowDisplayAffinity(window.handle(), on ? 0x11 : WDA_NONE) && on)
        SetWindowDisplayAffinity(window.handle(), WDA_MONITOR);
    return true;
}

bool set_cursor_grab(Win32Window& window, bool on)
{
    if (!on)
        return ClipCursor(nullptr), true;
    RECT client {};
    GetClientRect(window.handle(), &client);
    MapWindowPoints(window.handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    ClipCursor(&client);
    return true;
}

bool set_cursor_visible(Win32Window&, bool on)
{
    // ShowCursor keeps a count; move it only across the visible threshold.
    int count = ShowCursor(on ? TRUE : FALSE);
    while (on ? count < 0 : count >= 0)
        count = ShowCursor(on ? TRUE : FALSE);
    return true;
}

bool set_decorations(Win32Window& window, bool on)
{
    HWND handle = window.handle();
    auto inner = window.inner_size();
    LONG_PTR style = style_of(handle);
    LONG_PTR framed = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
    if (on)
        style = (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_OVERLAPPED | framed;
    else
        style = (style & ~framed) | WS_POPUP;
    SetWindowLongPtrW(handle, GWL_STYLE, style);
    SetWindowPos(handle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The inner size stays what it was.
    return set_size(window, inner);
}

bool set_enabled(Win32Window& window, bool on)
{
    EnableWindow(window.handle(), on);
    return true;
}

bool set_focusable(Win32Window& window, bool on)
{
    set_style_bits(window.handle(), GWL_EXSTYLE, WS_EX_NOACTIVATE, !on);
    return true;
}

bool set_fullscreen(Win32Window& window, bool on)
{
    HWND handle = window.handle();
    auto& restore = window.fullscreen_restore();
    if (on == restore.has_value())
        return true;
    if (on) {
        Win32Window::FullscreenRestore saved { static_cast<LONG>(style_of(handle)), {} };
        GetWindowRect(handle, &saved.frame);
        MONITORINFO info {};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST), &info);
        SetWindowLongPtrW(handle, GWL_STYLE, (saved.style & ~static_cast<LONG>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
        SetWindowPos(handle, HWND_TOP, info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right - info.rcMonitor.left,
            info.rcMonitor.bottom - info.rcMonitor.top, SWP_FRAMECHANGED | SWP_NOACTIVATE);
        restore = saved;
        return true;
    }
    SetWindowLongPtrW(handle, GWL_STYLE, restore->style);
    SetWindowPos(handle, nullptr, restore->frame.left, restore->frame.top, restore->frame.right - restore->frame.left,
        restore->frame.bottom - restore->frame.top, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    restore.reset();
    return true;
}

bool set_ignore_cursor_events(Win32Window& window, bool on)
{
    // A layered, transparent window lets the pointer through to what is below.
    HWND handle = window.handle();
    LONG_PTR style = extended_style_of(handle);
    if (on)
        style |= WS_EX_LAYERED | WS_EX_TRANSPARENT;
    else
        style &= ~static_cast<LONG_PTR>(WS_EX_TRANSPARENT);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, style);
    if (on)
        SetLayeredWindowAttributes(handle, 0, 255, LWA_ALPHA);
    return true;
}

bool set_maximizable(Win32Window& window, bool on)
{
    set_style_bits(window.handle(), GWL_STYLE, WS_MAXIMIZEBOX, on);
    return true;
}

bool set_minimizable(Win32Window& window, bool on)
{
    set_style_bits(window.handle(), GWL_STYLE, WS_MINIMIZEBOX, on);
    return true;
}

bool set_resizable(Win32Window& window, bool on)
{
    set_style_bits(window.handle(), GWL_STYLE, WS_THICKFRAME, on);
    return true;
}

bool set_skip_taskbar(Win32Window& window, bool on)
{
    // The taskbar lists a window by these styles when it is shown; show it anew.
    HWND handle = window.handle();
    bool visible = IsWindowVisible(handle);
    if (visible)
        ShowWindow(handle, SW_HIDE);
    LONG_PTR style = extended_style_of(handle);
    style = on ? ((style & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW)
               : ((style & ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW)) | WS_EX_APPWINDOW);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, style);
    if (visible)
        ShowWindow(handle, SW_SHOWNA);
    return true;
}

bool set_title(Win32Window& window, std::string const& title)
{
    auto wide = utf8_to_wide(title);
    SetWindowTextW(window.handle(), wide ? wide->c_str() : L"");
    return true;
}

bool set_theme(Win32Window& window, std::optional<Theme> theme)
{
    window.forced_theme() = theme;
    // Lets the window report the change like a system one.
    SendMessageW(window.handle(), WM_THEMECHANGED, 0, 0);
    return true;
}

bool set_icon(Win32Window& window, OwnedRgbaImage const& image)
{
    window.set_icon(RgbaImage { image.width, image.height, image.pixels });
    return true;
}

} // namespace casement::platform::window_changes

namespace casement::platform {

namespace {

// The thin dispatch from each kind of change to its function.
class Win32WindowChanger : public UnsupportedWindowChanges {
public:
    using UnsupportedWindowChanges::operator();

    explicit Win32WindowChanger(Win32Window& window)
        : m_window(window)
    {
    }

    bool operator()(change::Center const&) { return window_changes::center(m_window); }
    bool operator()(change::Close const&) { return window_changes::close(m_window); }
    bool operator()(change::Destroy const&) { return window_changes::destroy(m_window); }
    bool operator()(change::Hide const&) { return window_changes::set_visible(m_window, false); }
    bool operator()(change::Show const&) { return window_changes::set_visible(m_window, true); }
    bool operator()(change::Maximize const&) { return window_changes::maximize(m_window, true); }
    bool operator()(change::Unmaximize const&) { return window_changes::maximize(m_window, false); }
    bool operator()(change::Minimize const&) { return window_changes::minimize(m_window, true); }
    bool operator()(change::Unminimize const&) { return window_changes::minimize(m_window, false); }
    bool operator()(change::Focus const&) { return window_changes::focus(m_window); }
    bool operator()(change::StartDragging const&) { return window_changes::start_dragging(m_window); }
    bool operator()(change::StartResizeDragging const& change) { return window_changes::start_resize_dragging(m_window, change.edge); }
    bool operator()(change::RequestAttention const& change) { return window_changes::request_attention(m_window, change.kind); }
    bool operator()(change::Size const& change) { return window_changes::set_size(m_window, change.size); }
    bool operator()(change::MinSize const& change) { return window_changes::set_min_size(m_window, change.size); }
    bool operator()(change::MaxSize const& change) { return window_changes::set_max_size(m_window, change.size); }
    bool operator()(change::Constraints const& change) { return window_changes::set_size_constraints(m_window, change.bounds); }
    bool operator()(change::Position const& change) { return window_changes::set_position(m_window, change.position); }
    bool operator()(change::CursorPosition const& change) { return window_changes::set_cursor_position(m_window, change.position); }
    bool operator()(change::AlwaysOnBottom const& change) { return window_changes::set_always_on_bottom(m_window, change.on); }
    bool operator()(change::AlwaysOnTop const& change) { return window_changes::set_always_on_top(m_window, change.on); }
    bool operator()(change::Closable const& change) { return window_changes::set_closable(m_window, change.on); }
    bool operator()(change::ContentProtected const& change) { return window_changes::set_content_protected(m_window, change.on); }
    bool operator()(change::CursorGrab const& change) { return window_changes::set_cursor_grab(m_window, change.on); }
    bool operator()(change::CursorVisible const& change) { return window_changes::set_cursor_visible(m_window, change.on); }
    bool operator()(change::Decorations const& change) { return window_changes::set_decorations(m_window, change.on); }
    bool operator()(change::Enabled const& change) { return window_changes::set_enabled(m_window, change.on); }
    bool operator()(change::Focusable const& change) { return window_changes::set_focusable(m_window, change.on); }
    bool operator()(change::Fullscreen const& change) { return window_changes::set_fullscreen(m_window, change.on); }
    bool operator()(change::SimpleFullscreen const& change) { return window_changes::set_fullscreen(m_window, change.on); }
    bool operator()(change::IgnoreCursorEvents const& change) { return window_changes::set_ignore_cursor_events(m_window, change.on); }
    bool operator()(change::Maximizable const& change) { return window_changes::set_maximizable(m_window, change.on); }
    bool operator()(change::Minimizable const& change) { return window_changes::set_minimizable(m_window, change.on); }
    bool operator()(change::Resizable const& change) { return window_changes::set_resizable(m_window, change.on); }
    bool operator()(change::SkipTaskbar const& change) { return window_changes::set_skip_taskbar(m_window, change.on); }
    bool operator()(change::Title const& change) { return window_changes::set_title(m_window, change.title); }
    bool operator()(change::ThemeOverride const& change) { return window_changes::set_theme(m_window, change.theme); }
    bool operator()(change::Icon const& change) { return window_changes::set_icon(m_window, change.image); }

    // The web view's own changes; a window without one cannot make them.
    bool operator()(change::BackgroundColor const& change)
    {
        return with_web_view([&](auto& web) { return web.set_background(change.color); });
    }
    bool operator()(change::WebViewBackgroundColor const& change)
    {
        return with_web_view([&](auto& web) { return web.set_background(change.color); });
    }
    bool operator()(change::WebViewShow const&)
    {
        return with_web_view([](auto& web) { return web.set_visible(true); });
    }
    bool operator()(change::WebViewHide const&)
    {
        return with_web_view([](auto& web) { return web.set_visible(false); });
    }
    bool operator()(change::WebViewFocus const&)
    {
        return with_web_view([](auto& web) { return web.focus(); });
    }
    bool operator()(change::WebViewZoom const& change)
    {
        return with_web_view([&](auto& web) { return web.set_zoom(change.factor); });
    }
    bool operator()(change::ClearBrowsingData const&)
    {
        return with_web_view([](auto& web) { return web.clear_browsing_data(); });
    }
    bool operator()(change::Print const&)
    {
        return with_web_view([](auto& web) { return web.print(); });
    }

    // Windows has no workspaces; the rest it lacks is UnsupportedWindowChanges.
    bool operator()(change::VisibleOnAllWorkspaces const&) { return false; }

private:
    template<typename Change> bool with_web_view(Change change)
    {
        auto* web = m_window.web_view();
        return web && change(*web);
    }

    Win32Window& m_window;
};

} // namespace

bool Win32Window::apply(WindowChange const& change)
{
    if (!m_window)
        return true; // being destroyed: nothing left to change
    return std::visit(Win32WindowChanger(*this), change);
}

} // namespace casement::platform
