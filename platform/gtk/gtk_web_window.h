#pragma once

#include "platform/core/geometry_reports.h"
#include "platform/navigation_window.h"
#include "platform/platform.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

typedef struct _JSCValue JSCValue;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;

namespace casement::platform {

class GtkBackend;

// A GTK top-level window showing a WebKitGTK web view, below a menu bar when
// the window has a menu.
class GtkWebWindow final : public Window {
public:
    static ErrorOr<std::unique_ptr<GtkWebWindow>> create(
        GtkBackend&, WindowConfig const&, WebViewSetup const&, WebKitWebContext*, RgbaImage const& icon);
    ~GtkWebWindow() override;

    std::string const& label() const override { return m_label; }
    void evaluate_script(std::string const& script) override;
    std::string first_address() const override { return m_first_address; }
    std::optional<std::string> document_address() const override { return m_document_address; }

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

    WebKitWebView* web_view() const { return m_web_view; }
    GtkWidget* native_window() const { return m_window; }
    // Puts `menu_bar` above the web view in place of the previous one, which
    // is destroyed; null leaves the web view alone in the window.
    void set_menu_bar(GtkWidget* menu_bar);
    WebViewClient* client() const { return m_client; }

private:
    friend class GtkWindowChanger;

    GtkWebWindow(GtkBackend& backend, std::string label)
        : m_backend(backend)
        , m_label(std::move(label))
    {
    }

    void take_file_drops();
    void apply_size_limits();
    // Runs `work` on this window once the current event is handled, if the
    // window still exists then.
    void later(void (*work)(GtkWebWindow&));
    void connect_window_events();
    void report(WindowEvent const&);
    void install_message_endpoint(WebKitUserContentManager*, std::string const& invocation_key);
    // A post of the relay's call handler: hands its call, or each of its
    // calls, to the client, answered through `reply`.
    void take_relayed_calls(JSCValue* post, WebKitScriptMessageReply* reply);
    // Listens for the web process's end and its responsiveness, and for the
    // failure notice's button (gtk_engine_recovery.cpp).
    void connect_engine_reports();
    // A top-level document committed at `address`.
    void page_committed(char const* address);
    // The web process ended: nothing of its document is left.
    void forget_dead_document();
    // Ends a web process that does not answer; the window asked for it, so
    // its end is no failure.
    void end_hung_process();
    // Loads the page's address again, in place of whatever is shown.
    void load_page_again();
    void answer_wait_offer(bool reload);
    // A top-level load ended, committed or not.
    void end_top_level_load();
    static constexpr uint64_t kTopLevelLoad = 1;

    GtkBackend& m_backend;
    std::string m_label;
    GtkWidget* m_window { nullptr };
    // A vertical box holding the menu bar, if any, above the web view.
    GtkWidget* m_layout { nullptr };
    GtkWidget* m_menu_bar { nullptr };
    WebKitWebView* m_web_view { nullptr };
    WebViewClient* m_client { nullptr };
    // What GTK does not keep per window.
    bool m_maximizable { true };
    bool m_minimizable { true };
    bool m_always_on_top { false };
    // Minimum and maximum inner size in GTK's logical units.
    SizeConstraints m_size_limits;
    std::string m_first_address;
    // The top-level document's address as of its committed navigation.
    std::optional<std::string> m_document_address;
    // Where the page was last, to bring it back after its process ended:
    // the last committed address of a document not the failure notice, or
    // where that document went without a new load (history.pushState).
    std::string m_page_address;
    // The web process ended and no new document has committed since:
    // scripts have no document to run in.
    bool m_page_gone { false };
    // The failure notice is shown, or on its way: only then does its
    // button's address bring the page back.
    bool m_showing_failure { false };
    // The open wait-or-reload offer, a dialog, and what its answer runs.
    GtkWidget* m_wait_offer { nullptr };
    std::function<void(bool reload)> m_wait_choice;
    // Scripts handed over while a top-level load is on its way, for the
    // document still shown.
    NavigationScriptWindow<std::string> m_navigation;
    // Last reported geometry, to tell moves from resizes.
    GeometryReports m_geometry_reports;
    double m_reported_scale { 0 };
    // A drag in progress over the web view.
    bool m_drag_inside { false };
    bool m_drag_dropping { false };
    bool m_drag_leave_pending { false };
    std::vector<std::string> m_drag_paths;
};

} // namespace casement::platform
