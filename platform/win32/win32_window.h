#pragma once

#include "platform/core/geometry_reports.h"
#include "platform/platform.h"
#include "platform/win32/web_view_host.h"

#include <windows.h>

#include <oleidl.h>

namespace casement::platform {

class Win32Backend;
class FileDropTarget;

// A top-level Win32 window. Sizes from the window entry are logical pixels,
// scaled by the factor of the monitor the window is on; everything the
// window reports is in physical pixels.
class Win32Window final : public Window {
public:
    static ErrorOr<std::unique_ptr<Win32Window>> create(Win32Backend&, WindowConfig const&, WebViewSetup const&, RgbaImage const& icon);
    ~Win32Window() override;

    std::string const& label() const override { return m_label; }
    void evaluate_script(std::string const& script) override;
    void evaluate_script_in_frame(uint64_t frame, std::string const& script) override;
    std::string first_address() const override { return m_first_address; }
    std::optional<std::string> document_address() const override;

    std::string title() const override;
    Position inner_position() const override;
    Position outer_position() const override;
    Size inner_size() const override;
    Size outer_size() const override;
    double scale_factor() const override;
    bool flag(WindowFlag) const override;
    Theme theme() const override;
    std::optional<Monitor> current_monitor() const override;
    Position web_view_position() const override;
    Size web_view_size() const override;
    bool apply(WindowChange const&) override;
    void restart_page() override;
    void show_page_failure(PageFailureNotice const&) override;
    void offer_wait_or_reload(WaitOrReloadOffer const&, std::function<void(bool reload)> choice) override;
    void withdraw_wait_offer() override;
    void probe_page(std::function<void()> answered) override;

    HWND handle() const { return m_window; }
    // Where files dragged onto the window go; null when drops are off.
    IDropTarget* drop_target() const;
    // The web view in the client area; null until one is attached.
    WebViewHost* web_view() { return m_web_view.get(); }
    void attach_web_view(std::unique_ptr<WebViewHost>);
    WebViewClient* client() const { return m_client; }
    Win32Backend& backend() { return m_backend; }

    // What the window changes keep that Windows does not.
    SizeConstraints& size_limits() { return m_size_limits; }
    struct FullscreenRestore {
        LONG style { 0 };
        RECT frame {};
    };
    std::optional<FullscreenRestore>& fullscreen_restore() { return m_fullscreen_restore; }
    std::optional<Theme>& forced_theme() { return m_forced_theme; }
    // Runs `work` on this window once the current message is handled, if the
    // window still exists then.
    void later(void (*work)(Win32Window&));

    // Shows `icon` in the title bar and the taskbar; an empty image keeps the current one.
    void set_icon(RgbaImage const&);

    static wchar_t const* class_name();
    static ErrorOr<void> register_class();

private:
    Win32Window(Win32Backend& backend, std::string label)
        : m_backend(backend)
        , m_label(std::move(label))
    {
    }

    static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle_message(UINT, WPARAM, LPARAM);
    void report(WindowEvent const&);
    void report_geometry();
    void fill_size_limits(MINMAXINFO&) const;

    Win32Backend& m_backend;
    std::string m_label;
    HWND m_window { nullptr };
    HICON m_big_icon { nullptr };
    HICON m_small_icon { nullptr };
    WebViewClient* m_client { nullptr };
    std::string m_first_address;
    // Minimum and maximum inner size in logical pixels.
    SizeConstraints m_size_limits;
    std::optional<FullscreenRestore> m_fullscreen_restore;
    std::optional<Theme> m_forced_theme;
    FileDropTarget* m_drop_target { nullptr };
    std::unique_ptr<WebViewHost> m_web_view;
    // Last reported geometry, to report only real changes.
    GeometryReports m_geometry_reports;
    Theme m_reported_theme { Theme::Light };
};

} // namespace casement::platform
