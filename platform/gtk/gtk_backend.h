#pragma once

#include "platform/core/backend_core.h"
#include "platform/gtk/gtk_native_menus.h"
#include "platform/gtk/gtk_web_window.h"
#include "platform/platform.h"

#include <memory>
#include <thread>
#include <vector>

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace casement::platform {

class GtkBackend final : public BackendCore<GtkWebWindow> {
public:
    GtkBackend() = default;
    ~GtkBackend() override;

    bool web_view_runtime_available() const override { return true; }
    ErrorOr<Window*> create_window(WindowConfig const&, WebViewSetup const&, RgbaImage const& icon) override;
    void post_to_main(std::function<void()> work) override;
    void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) override;
    std::optional<Monitor> primary_monitor() override;
    std::vector<Monitor> available_monitors() override;
    std::optional<Monitor> monitor_from_point(double x, double y) override;
    Position cursor_position() override;
    NativeMenus& menus() override { return m_menus; }
    std::optional<std::string> user_data_folder() const override;

    // Called by a window once its native widget has been destroyed.
    void window_destroyed(GtkWebWindow*);

    bool on_main_thread() const;

private:
    void run_loop() override;
    void quit_loop() override;
    // Web views with the same data folder share one engine context.
    WebKitWebContext* context_for(std::optional<std::string> const& data_folder, std::vector<std::string> const& schemes);
    static void handle_scheme_request(WebKitURISchemeRequest*, void* backend);
    GtkWebWindow* window_for(WebKitWebView*) const;

    struct SharedContext {
        std::optional<std::string> data_folder;
        WebKitWebContext* context;
    };
    std::vector<SharedContext> m_contexts;
    GtkNativeMenus m_menus { *this };
    std::thread::id m_main_thread { std::this_thread::get_id() };
};

} // namespace casement::platform
