#include "platform/win32/win32_window.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_drop_target.h"
#include "platform/win32/win32_icon.h"
#include "platform/win32/win32_monitor.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_theme.h"

#include <cmath>

namespace casement::platform {

namespace {

constexpr wchar_t window_class_name[] = L"CasementWindow";

DWORD style_for(WindowConfig const& config)
{
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (!config.decorations)
        style = WS_POPUP | WS_CLIPCHILDREN;
    if (!config.resizable)
        style &= ~static_cast<DWORD>(WS_THICKFRAME);
    if (!config.maximizable || !config.resizable)
        style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
    if (!config.minimizable)
        style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
    return style;
}

DWORD extended_style_for(WindowConfig const& config)
{
    DWORD style = WS_EX_APPWINDOW;
    if (config.always_on_top)
        style |= WS_EX_TOPMOST;
    if (config.skip_taskbar)
        style = (style & ~static_cast<DWORD>(WS_EX_APPWINDOW)) | WS_EX_TOOLWINDOW;
    if (!config.focusable)
        style |= WS_EX_NOACTIVATE;
    return style;
}

} // namespace

wchar_t const* Win32Window::class_name()
{
    return window_class_name;
}

ErrorOr<void> Win32Window::register_class()
{
    WNDCLASSEXW window_class {};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &Win32Window::procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = window_class_name;
    // The executable's icon group; a window's own icon replaces it.
    window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(32512));
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return Error::platform_failure("the window class could not be registered (os error " + std::to_string(GetLastError()) + ")");
    return {};
}

ErrorOr<std::unique_ptr<Win32Window>> Win32Window::create(
    Win32Backend& backend, WindowConfig const& config, WebViewSetup const& setup, RgbaImage const& icon)
{
    std::unique_ptr<Win32Window> self(new Win32Window(backend, config.label));
    self->m_client = setup.client;
    self->m_first_address = config.url.href();
    self->m_size_limits = { config.min_width, config.min_height, config.max_width, config.max_height };
    if (config.theme)
        self->m_forced_theme = *config.theme == ThemeSetting::Dark ? Theme::Dark : Theme::Light;

    auto title = utf8_to_wide(config.title).value_or(std::wstring());
    DWORD style = style_for(config);
    DWORD extended_style = extended_style_for(config);
    // Created hidden at a place the system chooses; sized once its monitor,
    // and so its scale factor, is known.
    HWND window = CreateWindowExW(extended_style, window_class_name, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), self.get());
    if (!window)
        return Error::platform_failure("the window could not be created (os error " + std::to_string(GetLastError()) + ")");
    self->m_window = window;
    if (!config.closable)
        EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    self->set_icon(icon);

    double scale = self->scale_factor();
    RECT frame { 0, 0, static_cast<LONG>(std::lround(config.width * scale)), static_cast<LONG>(std::lround(config.height * scale)) };
    adjust_frame_for_dpi(frame, style, false, extended_style, window);
    RECT placed {};
    GetWindowRect(window, &placed);
    int x = placed.left;
    int y = placed.top;
    if (config.x && config.y) {
        x = static_cast<int>(std::lround(*config.x * scale));
        y = static_cast<int>(std::lround(*config.y * scale));
    }
    SetWindowPos(window, nullptr, x, y, frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (config.center) {
        WindowChange center = change::Center {};
        self->apply(center);
    }
    if (config.drag_drop_enabled)
        self->m_drop_target = FileDropTarget::attach(*self);
    self->m_geometry_reports.reported(self->inner_size(), self->inner_position());
    self->m_reported_theme = self->theme();

    if (config.visible) {
        int show = config.maximized ? SW_SHOWMAXIMIZED : (config.focus ? SW_SHOW : SW_SHOWNOACTIVATE);
        ShowWindow(window, show);
        if (config.fullscreen) {
            WindowChange fullscreen = change::Fullscreen { true };
            self->apply(fullscreen);
        }
        if (config.focus && config.focusable)
            SetForegroundWindow(window);
        UpdateWindow(window);
    }
    return self;
}

Win32Window::~Win32Window()
{
    m_web_view.reset();
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
    FileDropTarget::detach(m_drop_target);
    if (m_big_icon)
        DestroyIcon(m_big_icon);
    if (m_small_icon)
        DestroyIcon(m_small_icon);
}

void Win32Window::set_icon(RgbaImage const& icon)
{
    HICON big = icon_from_rgba(icon);
    HICON small = icon_from_rgba(icon);
    if (!big || !small) {
        if (big)
            DestroyIcon(big);
        if (small)
            DestroyIcon(small);
        return;
    }
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (m_big_icon)
        DestroyIcon(m_big_icon);
    if (m_small_icon)
        DestroyIcon(m_small_icon);
    m_big_icon = big;
    m_small_icon = small;
}

IDropTarget* Win32Window::drop_target() const
{
    return m_drop_target;
}

void Win32Window::attach_web_view(std::unique_ptr<WebViewHost> web_view)
{
    m_web_view = std::move(web_view);
}

std::optional<std::string> Win32Window::document_address() const
{
    return m_web_view ? m_web_view->document_address() : std::nullopt;
}

void Win32Window::evaluate_script(std::string const& script)
{
    if (m_web_view)
        m_web_view->evaluate_script(script);
}

void Win32Window::evaluate_script_in_frame(uint64_t frame, std::string const& script)
{
    if (m_web_view)
        m_web_view->evaluate_script_in_frame(frame, script);
}

std::string Win32Window::title() const
{
    if (!m_window)
        return {};
    int length = GetWindowTextLengthW(m_window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int copied = GetWindowTextW(m_window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return wide_to_utf8(text);
}

Position Win32Window::inner_position() const
{
    POINT origin { 0, 0 };
    if (m_window)
        ClientToScreen(m_window, &origin);
    return { static_cast<double>(origin.x), static_cast<double>(origin.y) };
}

Position Win32Window::outer_position() const
{
    RECT frame {};
    if (m_window)
        GetWindowRect(m_window, &frame);
    return { static_cast<double>(frame.left), static_cast<double>(frame.top) };
}

Size Win32Window::inner_size() const
{
    RECT client {};
    if (m_window)
        GetClientRect(m_window, &client);
    return { static_cast<double>(client.right - client.left), static_cast<double>(client.bottom - client.top) };
}

Size Win32Window::outer_size() const
{
    RECT frame {};
    if (m_window)
        GetWindowRect(m_window, &frame);
    return { static_cast<double>(frame.right - frame.left), static_cast<double>(frame.bottom - frame.top) };
}

double Win32Window::scale_factor() const
{
    return m_window ? dpi_for_window(m_window) / 96.0 : 1.0;
}

bool Win32Window::flag(WindowFlag flag) const
{
    if (!m_window)
        return false;
    auto style = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE));
    auto extended_style = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE));
    switch (flag) {
    case WindowFlag::Fullscreen:
        return m_fullscreen_restore.has_value();
    case WindowFlag::Minimized:
        return IsIconic(m_window);
    case WindowFlag::Maximized:
        return IsZoomed(m_window);
    case WindowFlag::Focused:
        return GetForegroundWindow() == m_window;
    case WindowFlag::Decorated:
        return (style & WS_CAPTION) == WS_CAPTION;
    case WindowFlag::Resizable:
        return (style & WS_THICKFRAME) != 0;
    case WindowFlag::Maximizable:
        return (style & WS_MAXIMIZEBOX) != 0;
    case WindowFlag::Minimizable:
        return (style & WS_MINIMIZEBOX) != 0;
    case WindowFlag::Closable: {
        UINT state = GetMenuState(GetSystemMenu(m_window, FALSE), SC_CLOSE, MF_BYCOMMAND);
        return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
    }
    case WindowFlag::Visible:
        return IsWindowVisible(m_window);
    case WindowFlag::Enabled:
        return IsWindowEnabled(m_window);
    case WindowFlag::AlwaysOnTop:
        return (extended_style & WS_EX_TOPMOST) != 0;
    }
    return false;
}

Theme Win32Window::theme() const
{
    return m_forced_theme.value_or(system_theme());
}

std::optional<Monitor> Win32Window::current_monitor() const
{
    if (!m_window)
        return std::nullopt;
    return monitor_facts(MonitorFromWindow(m_window, MONITOR_DEFAULTTONEAREST));
}

// The web view fills the client area; a menu bar is outside of it.
Position Win32Window::web_view_position() const
{
    return {};
}

Size Win32Window::web_view_size() const
{
    return inner_size();
}

void Win32Window::later(void (*work)(Win32Window&))
{
    m_backend.later(*this, work);
}

// The limits are inner sizes in logical pixels; Windows wants outer sizes
// in physical ones, at the window's current scale.
void Win32Window::fill_size_limits(MINMAXINFO& info) const
{
    double scale = scale_factor();
    auto style = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_STYLE));
    auto extended_style = static_cast<DWORD>(GetWindowLongPtrW(m_window, GWL_EXSTYLE));
    bool has_menu = GetMenu(m_window) != nullptr;
    auto outer = [&](double width, double height) {
        RECT frame { 0, 0, static_cast<LONG>(std::lround(width * scale)), static_cast<LONG>(std::lround(height * scale)) };
        adjust_frame_for_dpi(frame, style, has_menu, extended_style, m_window);
        return SIZE { frame.right - frame.left, frame.bottom - frame.top };
    };
    if (m_size_limits.min_width || m_size_limits.min_height) {
        auto size = outer(m_size_limits.min_width.value_or(0), m_size_limits.min_height.value_or(0));
        if (m_size_limits.min_width)
            info.ptMinTrackSize.x = size.cx;
        if (m_size_limits.min_height)
            info.ptMinTrackSize.y = size.cy;
    }
    if (m_size_limits.max_width || m_size_limits.max_height) {
        auto size = outer(m_size_limits.max_width.value_or(0), m_size_limits.max_height.value_or(0));
        if (m_size_limits.max_width)
            info.ptMaxTrackSize.x = size.cx;
        if (m_size_limits.max_height)
            info.ptMaxTrackSize.y = size.cy;
    }
}

void Win32Window::restart_page()
{
    if (m_web_view)
        m_web_view->restart_page();
}

void Win32Window::show_page_failure(PageFailureNotice const& notice)
{
    if (m_web_view)
        m_web_view->show_page_failure(notice);
}

void Win32Window::offer_wait_or_reload(WaitOrReloadOffer const& offer, std::function<void(bool reload)> choice)
{
    if (m_web_view)
        m_web_view->offer_wait_or_reload(offer, std::move(choice));
}

void Win32Window::withdraw_wait_offer()
{
    if (m_web_view)
        m_web_view->withdraw_wait_offer();
}

void Win32Window::probe_page(std::function<void()> answered)
{
    if (m_web_view)
        m_web_view->probe_page(std::move(answered));
    else
        answered();
}

} // namespace casement::platform
