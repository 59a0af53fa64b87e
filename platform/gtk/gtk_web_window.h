#pragma once

#include "platform/platform.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace casement::platform {

class GtkBackend;

// A GTK top-level window whose only child is a WebKitGTK web view.
class GtkWebWindow final : public Window {
public:
    static ErrorOr<std::unique_ptr<GtkWebWindow>> create(GtkBackend&, WindowConfig const&, WebViewSetup const&, WebKitWebContext*,
        RgbaImage const& icon);
    ~GtkWebWindow() override;

    std::string const& label() const override { return m_label; }
    void evaluate_script(std::string const& script) override;
    std::string first_address() const override { return m_first_address; }

    std::string title() const override;
    Position inner_position() const override;
    Position outer_position() const override;
    Size inner_size() const override;
    Size outer_size() const override;
    double scale_factor() const override;
    bool flag(WindowFlag) const override;
    Theme theme() const override;
    std::optional<Monitor> current_monitor() const override;
    Position webview_position() const override;
    Size webview_size() const override;
    void maximize() override;
    void unmaximize() override;

    WebKitWebView* web_view() const { return m_web_view; }
    GtkWidget* native_window() const { return m_window; }
    WebViewClient* client() const { return m_client; }

private:
    GtkWebWindow(GtkBackend& backend, std::string label)
        : m_backend(backend)
        , m_label(std::move(label))
    {
    }

    void take_file_drops();
    void install_message_endpoint(WebKitUserContentManager*);

    GtkBackend& m_backend;
    std::string m_label;
    GtkWidget* m_window { nullptr };
    WebKitWebView* m_web_view { nullptr };
    WebViewClient* m_client { nullptr };
    // What GTK does not keep per window.
    bool m_maximizable { true };
    bool m_minimizable { true };
    bool m_always_on_top { false };
    std::string m_first_address;
};

} // namespace casement::platform
