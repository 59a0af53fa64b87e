// How a GTK window lives through the failures of its web process: it
// reports the process's end and its silences to the shell, and carries out
// what the shell decides (WebViewClient::engine_failed): loading the page
// again, showing the program's failure notice in the web view, asking the
// user whether to wait for a silent page. Nothing here waits on the web
// process: every call returns at once and the engine reports back through
// signals.

#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_web_window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>
#include <utility>

namespace casement::platform {

namespace {

GtkWebWindow* window_of(gpointer data)
{
    return static_cast<GtkWebWindow*>(data);
}

// WebKit's reason, in words for the log.
char const* reason_words(WebKitWebProcessTerminationReason reason)
{
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "exceeded the memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return "ended by the program";
    }
    return "ended";
}

// The wait-or-reload dialog's answers.
constexpr int kWaitResponse = 1;
constexpr int kReloadResponse = 2;

} // namespace

void GtkWebWindow::connect_engine_reports()
{
    g_signal_connect(m_web_view, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
            auto* self = window_of(data);
            self->forget_dead_document();
            // Only this window ends its web process through the API, and it
            // loads the page again itself when it does.
            if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || !self->m_client)
                return;
            self->m_client->engine_failed(
                *self, EngineFailure { .kind = EngineFailure::Kind::PageProcessGone, .reason = reason_words(reason) });
        }),
        this);

    // WebKit finds the web process silent when it leaves a message that
    // wants an answer (input, a close, a load) unanswered for a few seconds.
    g_signal_connect(m_web_view, "notify::is-web-process-responsive", G_CALLBACK(+[](WebKitWebView* web_view, GParamSpec*, gpointer data) {
        auto* self = window_of(data);
        if (!self->m_client || self->m_page_gone)
            return;
        bool responsive = webkit_web_view_get_is_web_process_responsive(web_view);
        self->m_client->engine_failed(*self,
            EngineFailure {
                .kind = responsive ? EngineFailure::Kind::PageResponsive : EngineFailure::Kind::PageUnresponsive, .reason = {} });
    }),
        this);

    // The failure notice's button is a link to an address no document is
    // loaded from. It brings the page back only while the notice is shown
    // and only from a user's click or key: a page that navigates there
    // itself gets nothing at all.
    g_signal_connect(m_web_view, "decide-policy",
        G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) -> gboolean {
            if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
                return FALSE;
            auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            char const* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (!address || std::string_view(address) != kPageFailureReloadAddress)
                return FALSE;
            webkit_policy_decision_ignore(decision);
            auto* self = window_of(data);
            if (self->m_showing_failure && webkit_navigation_action_is_user_gesture(action))
                self->later([](GtkWebWindow& window) {
                    if (window.m_showing_failure)
                        window.restart_page();
                });
            return TRUE;
        }),
        this);
}

void GtkWebWindow::page_committed(char const* address)
{
    m_page_gone = false;
    if (address && !m_showing_failure)
        m_page_address = address;
}

void GtkWebWindow::forget_dead_document()
{
    // The page may have moved on within its document since its commit.
    char const* shown = m_web_view ? webkit_web_view_get_uri(m_web_view) : nullptr;
    if (shown && !m_showing_failure && !m_navigation.open() && m_document_address)
        m_page_address = shown;
    m_navigation.clear();
    m_document_address.reset();
    m_page_gone = true;
}

void GtkWebWindow::end_hung_process()
{
    if (m_web_view && !m_page_gone && !webkit_web_view_get_is_web_process_responsive(m_web_view))
        webkit_web_view_terminate_web_process(m_web_view);
}

void GtkWebWindow::load_page_again()
{
    if (!m_web_view)
        return;
    m_showing_failure = false;
    webkit_web_view_load_uri(m_web_view, (m_page_address.empty() ? m_first_address : m_page_address).c_str());
}

void GtkWebWindow::restart_page()
{
    withdraw_wait_offer();
    // A hung process would never get to the new load.
    end_hung_process();
    load_page_again();
}

void GtkWebWindow::show_page_failure(PageFailureNotice const& notice)
{
    withdraw_wait_offer();
    if (!m_web_view)
        return;
    end_hung_process();
    m_showing_failure = true;
    // An address of no origin: the notice holds no grants, and the shell
    // accepts no call from it.
    webkit_web_view_load_html(m_web_view, notice.page.c_str(), "about:blank");
}

// A dialog the window does not wait for: it is answered through its
// "response" signal while the main loop goes on, so the window still
// closes (and takes the dialog with it) while it is up.
void GtkWebWindow::offer_wait_or_reload(WaitOrReloadOffer const& offer, std::function<void(bool reload)> choice)
{
    withdraw_wait_offer();
    if (!m_window)
        return;
    GtkWidget* dialog = gtk_message_dialog_new(
        GTK_WINDOW(m_window), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", offer.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", offer.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), offer.title.c_str());
    GtkWidget* wait = gtk_dialog_add_button(GTK_DIALOG(dialog), offer.wait_label.c_str(), kWaitResponse);
    gtk_dialog_add_button(GTK_DIALOG(dialog), offer.reload_label.c_str(), kReloadResponse);
    gtk_button_set_use_underline(GTK_BUTTON(wait), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), kWaitResponse);
    m_wait_offer = dialog;
    m_wait_choice = std::move(choice);
    g_signal_connect(dialog, "response",
        G_CALLBACK(+[](GtkDialog*, int response, gpointer data) { window_of(data)->answer_wait_offer(response == kReloadResponse); }),
        this);
    // Destroyed with the window: the offer is over without an answer.
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* self = window_of(data);
        self->m_wait_offer = nullptr;
        self->m_wait_choice = nullptr;
    }),
        this);
    // Shown and given the keyboard, as the question the user now faces;
    // nothing waits for the answer.
    gtk_window_present(GTK_WINDOW(dialog));
}

void GtkWebWindow::answer_wait_offer(bool reload)
{
    auto choice = std::move(m_wait_choice);
    withdraw_wait_offer();
    if (reload) {
        end_hung_process();
        load_page_again();
    }
    if (choice)
        choice(reload);
}

void GtkWebWindow::withdraw_wait_offer()
{
    m_wait_choice = nullptr;
    GtkWidget* dialog = std::exchange(m_wait_offer, nullptr);
    if (!dialog)
        return;
    g_signal_handlers_disconnect_by_data(dialog, this);
    gtk_widget_destroy(dialog);
}

// A script that the page runs proves it alive; a hung or dead page never
// finishes it, and the callback then never runs.
void GtkWebWindow::probe_page(std::function<void()> answered)
{
    if (!m_web_view || m_page_gone)
        return;
    auto* held = new std::function<void()>(std::move(answered));
    webkit_web_view_evaluate_javascript(
        m_web_view, "0", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void()>> on_answer(static_cast<std::function<void()>*>(data));
            GError* error = nullptr;
            if (auto* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
                g_object_unref(value);
                (*on_answer)();
            } else {
                g_error_free(error);
            }
        },
        held);
}

} // namespace casement::platform
