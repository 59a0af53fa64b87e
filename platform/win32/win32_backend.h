#pragma once

#include "platform/core/backend_core.h"
#include "platform/platform.h"
#include "platform/win32/win32_native_menus.h"
#include "platform/win32/win32_window.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <windows.h>

namespace casement::platform {

// The Win32 event loop: per-monitor DPI awareness, one message loop on the
// main thread that lets menu accelerators act first, and a message-only
// window through which other threads hand work to the main thread.
class Win32Backend final : public BackendCore<Win32Window> {
public:
    static ErrorOr<std::unique_ptr<Win32Backend>> create_on_this_thread();
    ~Win32Backend() override;

    bool web_view_runtime_available() const override { return m_runtime_available; }
    // Fails, after telling the user, when no web-view runtime is installed.
    ErrorOr<Window*> create_window(WindowConfig const&, WebViewSetup const&, RgbaImage const& icon) override;
    void post_to_main(std::function<void()> work) override;
    void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) override;
    std::optional<Monitor> primary_monitor() override;
    std::vector<Monitor> available_monitors() override;
    std::optional<Monitor> monitor_from_point(double x, double y) override;
    Position cursor_position() override;
    NativeMenus& menus() override { return m_menus; }
    Win32NativeMenus& win32_menus() { return m_menus; }
    std::optional<std::string> user_data_folder() const override;

    // The native window of an entry without its web view: what create_window
    // builds before it attaches the web view.
    ErrorOr<Win32Window*> create_native_window(WindowConfig const&, WebViewSetup const&, RgbaImage const& icon);

    // Called by a window from its WM_DESTROY.
    void window_destroyed(Win32Window*);

private:
    Win32Backend() = default;
    // One message loop on the main thread that lets menu accelerators act first.
    void run_loop() override;
    void quit_loop() override;
    static LRESULT CALLBACK dispatcher_procedure(HWND, UINT, WPARAM, LPARAM);
    void run_posted_work();

    bool m_runtime_available { false };
    bool m_ole_initialized { false };
    HWND m_dispatcher { nullptr };
    // Work waiting for its timer (post_to_main_after), by timer id.
    std::map<UINT_PTR, std::function<void()>> m_timed;
    UINT_PTR m_last_timer { 0 };
    std::mutex m_posted_lock;
    std::deque<std::function<void()>> m_posted;
    Win32NativeMenus m_menus { *this };
    // Null in a build without the WebView2 SDK.
    std::unique_ptr<WebViewHosts> m_web_view_hosts;
};

} // namespace casement::platform
