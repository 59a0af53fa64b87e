#include "platform/win32/win32_backend.h"
#include "platform/known_folders.h"
#include "platform/win32/runtime_missing_dialog.h"
#include "platform/win32/web_view_runtime.h"
#include "platform/win32/win32_monitor.h"

#include <ole2.h>

#include <algorithm>

namespace casement::platform {

HostFacts host_facts()
{
    // WebView2 serves the shell's schemes as http://<scheme>.localhost, and
    // names the document behind every web message.
    return { .os_name = "windows",
        .path_separator = "\\",
        .path_delimiter = ";",
        .scheme_form = HostFacts::SchemeForm::HttpLocalhost,
        .engine_names_message_senders = true };
}

namespace {

constexpr wchar_t dispatcher_class_name[] = L"CasementDispatcher";
// Sent to the dispatcher when the queue of posted work becomes non-empty.
constexpr UINT run_posted_work_message = WM_APP + 1;

} // namespace

ErrorOr<std::unique_ptr<Backend>> Backend::create()
{
    return std::unique_ptr<Backend>(TRY(Win32Backend::create_on_this_thread()));
}

ErrorOr<std::unique_ptr<Win32Backend>> Win32Backend::create_on_this_thread()
{
    // Sizes are scaled per monitor by the shell itself; a system that
    // refuses leaves the process scaled by Windows, which still works.
    (void)enable_per_monitor_dpi_awareness();

    std::unique_ptr<Win32Backend> backend(new Win32Backend());
    // OLE (a single-threaded apartment on the main thread) carries file drops.
    backend->m_ole_initialized = SUCCEEDED(OleInitialize(nullptr));
    TRY(Win32Window::register_class());

    WNDCLASSEXW dispatcher_class {};
    dispatcher_class.cbSize = sizeof(dispatcher_class);
    dispatcher_class.lpfnWndProc = &Win32Backend::dispatcher_procedure;
    dispatcher_class.hInstance = GetModuleHandleW(nullptr);
    dispatcher_class.lpszClassName = dispatcher_class_name;
    if (!RegisterClassExW(&dispatcher_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return Error::platform_failure("the event loop could not be created (os error " + std::to_string(GetLastError()) + ")");
    backend->m_dispatcher
        = CreateWindowExW(0, dispatcher_class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), backend.get());
    if (!backend->m_dispatcher)
        return Error::platform_failure("the event loop could not be created (os error " + std::to_string(GetLastError()) + ")");
    SetWindowLongPtrW(backend->m_dispatcher, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(backend.get()));

    backend->m_runtime_available = web_view_runtime_installed();
    backend->m_web_view_hosts = WebViewHosts::create();
    return backend;
}

Win32Backend::~Win32Backend()
{
    destroy_windows();
    m_web_view_hosts.reset();
    if (m_dispatcher) {
        SetWindowLongPtrW(m_dispatcher, GWLP_USERDATA, 0);
        DestroyWindow(m_dispatcher);
    }
    {
        std::lock_guard lock(m_posted_lock);
        m_dispatcher = nullptr;
        m_posted.clear();
    }
    if (m_ole_initialized)
        OleUninitialize();
}

LRESULT CALLBACK Win32Backend::dispatcher_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == run_posted_work_message) {
        if (auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            backend->run_posted_work();
        return 0;
    }
    if (message == WM_TIMER) {
        KillTimer(window, wparam);
        if (auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
            auto work = backend->m_timed.extract(wparam);
            if (!work.empty())
                work.mapped()();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void Win32Backend::post_to_main(std::function<void()> work)
{
    std::lock_guard lock(m_posted_lock);
    if (!m_dispatcher)
        return;
    bool wake = m_posted.empty();
    m_posted.push_back(std::move(work));
    // One wake-up message stands for the whole queue, so a busy worker
    // cannot fill the thread's message queue.
    if (wake)
        PostMessageW(m_dispatcher, run_posted_work_message, 0, 0);
}

void Win32Backend::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work)
{
    if (!m_dispatcher)
        return;
    UINT_PTR id = ++m_last_timer;
    if (SetTimer(m_dispatcher, id, static_cast<UINT>(delay.count()), nullptr))
        m_timed.emplace(id, std::move(work));
}

void Win32Backend::run_posted_work()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_posted_lock);
        batch.swap(m_posted);
    }
    for (auto& work : batch)
        work();
}

void Win32Backend::run_loop()
{
    MSG message {};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (m_menus.translate_accelerator(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Win32Backend::quit_loop()
{
    PostQuitMessage(0);
}

ErrorOr<Window*> Win32Backend::create_window(WindowConfig const& config, WebViewSetup const& setup, RgbaImage const& icon)
{
    if (!m_runtime_available) {
        show_runtime_missing_dialog();
        return Error::unsupported("the web view runtime is not available");
    }
    auto* window = TRY(create_native_window(config, setup, icon));
    if (m_web_view_hosts) {
        auto host = m_web_view_hosts->create_host(*window, config, setup);
        if (host.is_error()) {
            DestroyWindow(window->handle());
            return host.release_error();
        }
        window->attach_web_view(host.release_value());
    }
    return static_cast<Window*>(window);
}

ErrorOr<Win32Window*> Win32Backend::create_native_window(WindowConfig const& config, WebViewSetup const& setup, RgbaImage const& icon)
{
    auto& window = adopt_window(TRY(Win32Window::create(*this, config, setup, icon)));
    m_menus.window_created(window);
    return &window;
}

void Win32Backend::window_destroyed(Win32Window* window)
{
    m_menus.window_destroyed(window->label());
    forget_window(window);
}

std::optional<Monitor> Win32Backend::primary_monitor()
{
    HMONITOR monitor = MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY);
    if (!monitor)
        return std::nullopt;
    return monitor_facts(monitor);
}

std::vector<Monitor> Win32Backend::available_monitors()
{
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<Monitor>*>(data)->push_back(monitor_facts(monitor));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

std::optional<Monitor> Win32Backend::monitor_from_point(double x, double y)
{
    HMONITOR monitor = MonitorFromPoint(POINT { static_cast<LONG>(x), static_cast<LONG>(y) }, MONITOR_DEFAULTTONULL);
    if (!monitor)
        return std::nullopt;
    return monitor_facts(monitor);
}

Position Win32Backend::cursor_position()
{
    POINT point {};
    if (!GetCursorPos(&point))
        return {};
    return { static_cast<double>(point.x), static_cast<double>(point.y) };
}

std::optional<std::string> Win32Backend::user_data_folder() const
{
    return known_folder(KnownFolder::LocalData);
}

} // namespace casement::platform
