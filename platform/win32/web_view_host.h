#pragma once

#include "base/error.h"
#include "context/window_config.h"
#include "platform/platform.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

namespace casement::platform {

class Win32Window;

// The web view that fills one window's client area. The window forwards
// what the web view must follow (size, position, focus) and what the shell
// asks of it; every call is made on the main thread.
class WebViewHost {
public:
    virtual ~WebViewHost() = default;

    // Runs in the current document; dropped before the first navigation and
    // once the web view is closed.
    virtual void evaluate_script(std::string const& script) = 0;
    // Runs in one frame's document (Window::evaluate_script_in_frame).
    virtual void evaluate_script_in_frame(uint64_t, std::string const&) { }
    // The address of the top-level document as of its last committed
    // navigation; nothing before the first.
    virtual std::optional<std::string> document_address() const = 0;
    // The window's client area changed size, or the window was minimised.
    virtual void client_area_changed() = 0;
    virtual void window_moved() = 0;
    virtual void window_focused() = 0;
    // The window is being destroyed: let go of the engine.
    virtual void close() = 0;

    // The shell's web-view changes; false when the engine cannot do it.
    virtual bool set_visible(bool) = 0;
    virtual bool focus() = 0;
    virtual bool set_zoom(double factor) = 0;
    virtual bool set_background(std::optional<Rgba>) = 0;
    virtual bool clear_browsing_data() = 0;
    virtual bool print() = 0;
    // Runs one of the engine's editing commands ("Copy", "Cut", "Paste",
    // "SelectAll", "Undo", "Redo") on the page's focused element.
    virtual void edit(char const* command) = 0;

    // Recovery from the engine's failures (Window::restart_page and the
    // ones beside it).
    virtual void restart_page() { }
    virtual void show_page_failure(PageFailureNotice const&) { }
    virtual void offer_wait_or_reload(WaitOrReloadOffer const&, std::function<void(bool reload)>) { }
    virtual void withdraw_wait_offer() { }
    // A host without a page has nothing that could hang.
    virtual void probe_page(std::function<void()> answered) { answered(); }
};

// Makes the web views of one backend. Web views with the same data folder
// share one engine environment.
class WebViewHosts {
public:
    virtual ~WebViewHosts() = default;

    // Null when this build has no web view host.
    static std::unique_ptr<WebViewHosts> create();

    // Starts creating the web view of `window`; it appears asynchronously.
    virtual ErrorOr<std::unique_ptr<WebViewHost>> create_host(Win32Window&, WindowConfig const&, WebViewSetup const&) = 0;
};

} // namespace casement::platform
