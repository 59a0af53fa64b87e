// What a Win32 window reports to the shell, from the messages Windows sends
// it: geometry, focus, scale and theme changes, close requests and its
// destruction; menu commands go to the native menus.

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_drop_target.h"
#include "platform/win32/win32_window.h"

namespace casement::platform {

void Win32Window::report(WindowEvent const& event)
{
    if (m_client)
        m_client->window_event(*this, event);
}

void Win32Window::report_geometry()
{
    if (IsIconic(m_window))
        return;
    for (auto const& event : m_geometry_reports.changes(inner_size(), inner_position()))
        report(event);
}

LRESULT CALLBACK Win32Window::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        auto* creation = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(creation->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wparam, lparam);
    return self->handle_message(message, wparam, lparam);
}

LRESULT Win32Window::handle_message(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_SIZE:
        if (m_web_view)
            m_web_view->client_area_changed();
        report_geometry();
        break;
    case WM_MOVE:
        if (m_web_view)
            m_web_view->window_moved();
        report_geometry();
        break;
    case WM_SETFOCUS:
        if (m_web_view)
            m_web_view->window_focused();
        break;
    case WM_GETMINMAXINFO:
        fill_size_limits(*reinterpret_cast<MINMAXINFO*>(lparam));
        return 0;
    case WM_ACTIVATE:
        report(WindowEvent { .kind = LOWORD(wparam) == WA_INACTIVE ? WindowEvent::Kind::Blurred : WindowEvent::Kind::Focused });
        break;
    case WM_DPICHANGED: {
        // Take the size Windows suggests for the new scale, then report it.
        auto const* suggested = reinterpret_cast<RECT const*>(lparam);
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        report(WindowEvent { .kind = WindowEvent::Kind::ScaleChanged, .size = inner_size(), .scale_factor = HIWORD(wparam) / 96.0 });
        return 0;
    }
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED: {
        auto current = theme();
        if (current != m_reported_theme) {
            m_reported_theme = current;
            report(WindowEvent { .kind = WindowEvent::Kind::ThemeChanged, .theme = current });
        }
        break;
    }
    case WM_COMMAND:
        // From the menu bar (0) or its accelerators (1), not from a control.
        if (HIWORD(wparam) <= 1 && lparam == 0 && m_backend.win32_menus().handle_command(*this, LOWORD(wparam)))
            return 0;
        break;
    case WM_CLOSE:
        // The page may take the close over; otherwise the window goes now.
        if (m_client && m_client->close_requested(*this))
            return 0;
        DestroyWindow(m_window);
        return 0;
    case WM_DESTROY: {
        if (m_web_view)
            m_web_view->close();
        FileDropTarget::detach(m_drop_target);
        m_drop_target = nullptr;
        report(WindowEvent { .kind = WindowEvent::Kind::Destroyed });
        HWND destroyed = m_window;
        m_window = nullptr;
        SetWindowLongPtrW(destroyed, GWLP_USERDATA, 0);
        m_backend.window_destroyed(this);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(m_window, message, wparam, lparam);
}

} // namespace casement::platform
