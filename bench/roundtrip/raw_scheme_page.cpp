// A bare WebKitGTK window with one custom scheme that answers every request
// at once with none of the shell's logic (it only reads the request body):
// the floor against which the bridge's round trip is measured. It also
// serves "/bytes/<count>" for the binary throughput figures, and offers the
// script-message carriers with a reply, which the report measures as
// candidates for carrying calls (see install_reply_carriers) and binary
// results (see install_byte_carriers).
// Usage: raw_scheme_page URL
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "reply_carriers.h"

#include <cstring>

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

// The bytes a reply carries in the byte carriers: byte i is i * 7 + 1
// (mod 256), so that every byte value occurs and a copy or conversion that
// loses or reorders bytes shows in the page's check.
guint8* pattern_bytes(gsize count)
{
    auto* data = static_cast<guint8*>(g_malloc(count ? count : 1));
    for (gsize i = 0; i < count; ++i)
        data[i] = static_cast<guint8>(i * 7 + 1);
    return data;
}

// The bytes as UTF-8 text whose code points are the bytes (Latin-1): one
// code unit a byte in the page.
GBytes* latin1_text(guint8 const* data, gsize count)
{
    auto* text = static_cast<guint8*>(g_malloc(count * 2 + 1));
    gsize length = 0;
    for (gsize i = 0; i < count; ++i) {
        if (data[i] < 0x80) {
            text[length++] = data[i];
        } else {
            text[length++] = static_cast<guint8>(0xC0 | (data[i] >> 6));
            text[length++] = static_cast<guint8>(0x80 | (data[i] & 0x3F));
        }
    }
    return g_bytes_new_take(text, length);
}

// A reply of `count` bytes in one of the forms a reply value can take, as
// the second member of [true, value] (the shape of the shell's replies):
// - "buffer": an ArrayBuffer over the native bytes; it reaches the page as
//   an empty plain object (the engine copies a reply's value member by
//   member, and an ArrayBuffer has none);
// - "typed": a Uint8Array made by the engine; it reaches the page as a plain
//   object with one member a byte ("0", "1", ...), some 20 s for 1 MiB;
// - "latin1": a string of one code unit a byte, made from its UTF-8 text;
// - "base64": the base64 text, which the page decodes with
//   Uint8Array.fromBase64.
// Only the two texts carry bytes in a usable time; the report times them.
JSCValue* byte_reply(JSCContext* context, char const* form, gsize count)
{
    guint8* data = pattern_bytes(count);
    JSCValue* value = nullptr;
    if (!g_strcmp0(form, "buffer")) {
        value = jsc_value_new_array_buffer(context, data, count, g_free, data);
        data = nullptr;
    } else if (!g_strcmp0(form, "typed")) {
        value = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, count);
        gsize size = 0;
        memcpy(jsc_value_typed_array_get_data(value, &size), data, count);
    } else if (!g_strcmp0(form, "latin1")) {
        GBytes* text = latin1_text(data, count);
        value = jsc_value_new_string_from_bytes(context, text);
        g_bytes_unref(text);
    } else if (!g_strcmp0(form, "base64")) {
        // From bytes of known length: jsc_value_new_string measures the text
        // and widens it to UTF-16 on the way, several times slower.
        gchar* text = g_base64_encode(data, count);
        GBytes* bytes = g_bytes_new_take(text, strlen(text));
        value = jsc_value_new_string_from_bytes(context, bytes);
        g_bytes_unref(bytes);
    } else {
        value = jsc_value_new_null(context);
    }
    g_free(data);
    GPtrArray* items = g_ptr_array_new_with_free_func(g_object_unref);
    g_ptr_array_add(items, jsc_value_new_boolean(context, TRUE));
    g_ptr_array_add(items, value);
    JSCValue* reply = jsc_value_new_array_from_garray(context, items);
    g_ptr_array_unref(items);
    return reply;
}

// A message "<form> <count>" answered with `count` bytes in that form.
gboolean reply_with_bytes(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer)
{
    gchar* text = jsc_value_to_string(message);
    gchar** parts = g_strsplit(text, " ", 2);
    gsize count = parts[0] && parts[1] ? g_ascii_strtoull(parts[1], nullptr, 10) : 0;
    JSCValue* answer = byte_reply(jsc_value_get_context(message), parts[0], count);
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    g_strfreev(parts);
    g_free(text);
    return TRUE;
}

// The byte carriers, in the same two forms as the call carriers:
// "bareBytes" in the page's world, "relayedBytes" behind the relay of
// "bench-bytes" events, answered with "bench-bytes-answer" events
// [id, reply]. With "bench-bytes" detail [id, text, "decode"], the relay
// turns a base64 or Latin-1 reply into an ArrayBuffer in its own world
// before the page sees it.
void install_byte_carriers(WebKitUserContentManager* content)
{
    static constexpr char relay[] = R"js((function () {
  const handler = window.webkit.messageHandlers.relayedBytes;
  const post = handler.postMessage.bind(handler);
  const decode = (text, base64) => {
    if (base64)
      return Uint8Array.fromBase64(text).buffer;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i)
      bytes[i] = text.charCodeAt(i);
    return bytes.buffer;
  };
  window.addEventListener('bench-bytes', (event) => {
    event.stopImmediatePropagation();
    const [id, text, how] = event.detail;
    post(text).then((reply) => {
      if (how === 'decode')
        reply = [reply[0], decode(reply[1], text.startsWith('base64'))];
      window.dispatchEvent(new CustomEvent('bench-bytes-answer', { detail: [id, reply] }));
    });
  }, true);
})();)js";
    bench::install_carrier_pair(content, "bareBytes", "relayedBytes", G_CALLBACK(reply_with_bytes), relay);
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
    bench::install_reply_carriers(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)));
    install_byte_carriers(webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view)));
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
