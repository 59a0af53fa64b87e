// A bare WebKitGTK window with one custom scheme that answers every request
// at once with none of the shell's logic (it only reads the request body):
// the floor against which the bridge's round trip is measured. It also
// serves "/bytes/<count>" for the binary throughput figures, and offers the
// script-message carriers with a reply, which the report measures as
// candidates for carrying calls (see install_reply_carriers).
// Usage: raw_scheme_page URL
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

// "/bytes/<count>": that many zero bytes, as one binary response.
bool answer_bytes(WebKitURISchemeRequest* request)
{
    char const* path = webkit_uri_scheme_request_get_path(request);
    if (!path || !g_str_has_prefix(path, "/bytes/"))
        return false;
    gsize count = g_ascii_strtoull(path + 7, nullptr, 10);
    GInputStream* stream = g_memory_input_stream_new_from_data(g_malloc0(count), static_cast<gssize>(count), g_free);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(count));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    return true;
}

void answer(WebKitURISchemeRequest* request, gpointer)
{
    if (answer_bytes(request))
        return;
    // Any handler of a call must at least read the call's payload.
    if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
        char buffer[4096];
        while (g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr) > 0) { }
        g_object_unref(body);
    }
    static char const body[] = "\"1.0.0\"";
    GInputStream* stream = g_memory_input_stream_new_from_data(body, sizeof body - 1, nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof body - 1);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Casement-Response");
    soup_message_headers_append(headers, "Casement-Response", "ok");
    soup_message_headers_append(headers, "Content-Type", "application/json");
    webkit_uri_scheme_response_set_content_type(response, "application/json");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// A call's answer as a script message's reply: the same JSON text the scheme
// answers with.
gboolean reply_to_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer)
{
    // Any handler of a call must at least read the call's payload.
    g_free(jsc_value_to_string(message));
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "\"1.0.0\"");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

// Two script-message carriers whose replies come back as promises:
// - "bareReply", in the page's own world (window.webkit.messageHandlers);
// - "relayedReply", in an isolated world that page scripts cannot reach,
//   behind a relay in the top-level document: the page dispatches a
//   "bench-call" event whose detail is [id, text] on window, the relay posts
//   the text and dispatches the reply as a "bench-answer" event with
//   [id, reply]. This is the form a bridge would need, since the handler's
//   owner must not be page-reachable and must know which document posted.
void install_reply_carriers(WebKitUserContentManager* content)
{
    static constexpr char world[] = "bench-relay";
    g_signal_connect(content, "script-message-with-reply-received::bareReply", G_CALLBACK(reply_to_message), nullptr);
    g_signal_connect(content, "script-message-with-reply-received::relayedReply", G_CALLBACK(reply_to_message), nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bareReply", nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "relayedReply", world);
    static constexpr char relay[] = R"js((function () {
  const handler = window.webkit.messageHandlers.relayedReply;
  const post = handler.postMessage.bind(handler);
  window.addEventListener('bench-call', (event) => {
    event.stopImmediatePropagation();
    const [id, text] = event.detail;
    post(text).then((reply) => window.dispatchEvent(new CustomEvent('bench-answer', { detail: [id, reply] })));
  }, true);
})();)js";
    WebKitUserScript* script = webkit_user_script_new_for_world(
        relay, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !gtk_init_check(nullptr, nullptr))
        return 2;
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_register_uri_scheme(context, "ipc", answer, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    install_reply_carriers(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
