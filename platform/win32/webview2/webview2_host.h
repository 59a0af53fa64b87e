#pragma once

#include "platform/win32/recovery_dialog.h"
#include "platform/win32/webview2/navigation_window.h"
#include "platform/win32/webview2/webview2_frames.h"
#include "platform/win32/webview2/webview2_sdk.h"
#include "platform/win32/web_view_host.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace casement::platform {

class WebView2Environments;

// One window's WebView2 web view. Creation runs in steps the engine
// completes asynchronously: the environment of the data folder, the
// controller in the window's client area, its settings and event handlers,
// the start-up scripts one after the other in order, and finally the
// navigation to the window's address. When the engine's browser process
// exits, the same steps make the web view anew and navigate it back to the
// last page it showed.
class WebView2Host final : public WebViewHost {
public:
    static ErrorOr<std::unique_ptr<WebView2Host>> create(WebView2Environments&, Win32Window&, WindowConfig const&, WebViewSetup const&);
    ~WebView2Host() override;

    void evaluate_script(std::string const& script) override;
    void evaluate_script_in_frame(uint64_t frame, std::string const& script) override;
    std::optional<std::string> document_address() const override { return m_document_address; }
    void client_area_changed() override;
    void window_moved() override;
    void window_focused() override;
    void close() override;

    bool set_visible(bool) override;
    bool focus() override;
    bool set_zoom(double factor) override;
    bool set_background(std::optional<Rgba>) override;
    bool clear_browsing_data() override;
    bool print() override;
    void edit(char const* command) override;

    // Recovery from the engine's failures (webview2_recovery.cpp).
    void restart_page() override;
    void show_page_failure(PageFailureNotice const&) override;
    void offer_wait_or_reload(WaitOrReloadOffer const&, std::function<void(bool reload)> choice) override;
    void withdraw_wait_offer() override;
    void probe_page(std::function<void()> answered) override;

private:
    struct Settings {
        bool scripts_enabled { true };
        bool zoom_control_enabled { false };
        bool autofill_enabled { true };
        bool transparent { false };
        bool take_file_drops { true };
        bool https { false };
        std::optional<std::wstring> user_agent;
    };

    WebView2Host(WebView2Environments& environments, Win32Window& window)
        : m_environments(environments)
        , m_window(window)
    {
    }

    // What the engine's ProcessFailed event reports, handed to the shell
    // from the main loop.
    HRESULT process_failed(ICoreWebView2ProcessFailedEventArgs*);
    void report_failure(EngineFailure const&);
    // The browser process exited: its environment, controller and web view
    // are dead, and nothing calls them again.
    void browser_process_lost();
    void make_anew();
    // Probes a silent page until it runs a script again.
    void watch_for_answer();
    // Shows `dialog` from the main loop; `answered` runs with its answer
    // while this host still exists.
    void show_dialog(std::shared_ptr<RecoveryDialog>, RecoveryDialog::Texts, std::function<void(RecoveryDialog::Answer)> answered);

    void start_environment();
    void environment_ready(HRESULT, ICoreWebView2Environment*);
    void controller_ready(HRESULT, ICoreWebView2Controller*);
    HRESULT configure();
    void install_script(size_t index);
    void navigate();
    void failed(char const* step, HRESULT);

    HRESULT resource_requested(ICoreWebView2WebResourceRequestedEventArgs*);
    HRESULT message_received(ICoreWebView2WebMessageReceivedEventArgs*);
    void frame_message_received(std::string message, std::string document_address, uint64_t frame);
    HRESULT accelerator_pressed(ICoreWebView2AcceleratorKeyPressedEventArgs*);
    void navigation_started(ICoreWebView2NavigationStartingEventArgs*);
    void navigation_completed(ICoreWebView2NavigationCompletedEventArgs*);
    void document_committed(ICoreWebView2ContentLoadingEventArgs*);

    WebView2Environments& m_environments;
    Win32Window& m_window;
    std::optional<std::string> m_data_folder;
    std::string m_browser_arguments;
    // A failed controller is retried once, from a new environment.
    bool m_retried { false };
    // Engine callbacks hold a weak reference to this: a window may be
    // destroyed before the engine answers. A new web view gets a new one,
    // so that nothing of the dead one's reaches this host again.
    std::shared_ptr<WebView2Host*> m_self { std::make_shared<WebView2Host*>(this) };
    // For the recovery dialogs, which outlive a web view.
    std::shared_ptr<WebView2Host*> m_lifetime { std::make_shared<WebView2Host*>(this) };
    // The browser process exited; restart_page makes the web view anew.
    bool m_browser_gone { false };
    // Whether the engine the current web view belongs to still runs; the
    // answers to its requests hand nothing to a dead one.
    std::shared_ptr<bool> m_engine_alive { std::make_shared<bool>(true) };
    // The address of the last committed top-level document that was not
    // the engine's error page: where a restart goes.
    std::optional<std::wstring> m_restart_address;
    // A silent page is being probed.
    bool m_watching { false };
    std::shared_ptr<RecoveryDialog> m_notice;
    std::shared_ptr<RecoveryDialog> m_offer;
    // What the shell changed since start, kept for a new web view.
    std::optional<double> m_zoom;
    std::optional<std::optional<Rgba>> m_background;
    Settings m_settings;
    std::wstring m_address;
    // The message endpoint (and the file drop forwarder) first, then the
    // shell's start-up scripts.
    std::vector<std::wstring> m_scripts;
    std::vector<std::string> m_schemes;
    bool m_visible { true };
    bool m_navigated { false };
    std::optional<std::string> m_document_address;
    // Counts the committed documents: a request or message handed to the
    // main loop is dropped when its document was replaced meanwhile.
    uint64_t m_document { 0 };
    NavigationWindow m_navigation;
    // The top-level document's frames, whose calls come through their own
    // message channels.
    WebView2Frames m_frames;
    bool m_closed { false };

    ComPtr<ICoreWebView2Environment> m_environment;
    ComPtr<ICoreWebView2Controller> m_controller;
    ComPtr<ICoreWebView2> m_web_view;
};

} // namespace casement::platform
