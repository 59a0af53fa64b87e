#pragma once

// The bare window's script-message carriers with a reply, shared by the
// bench programs that offer them (raw_scheme_page, startup_window).
#include <string>
#include <webkit2/webkit2.h>

namespace bench {

// A call's answer as a script message's reply: the same JSON text the scheme
// answers with.
inline gboolean reply_to_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer)
{
    // Any handler of a call must at least read the call's payload.
    g_free(jsc_value_to_string(message));
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "\"1.0.0\"");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

// Two carriers answered by `handler`: `bare` in the page's own world
// (window.webkit.messageHandlers), `relayed` in the isolated world
// "bench-relay", behind `relay`, a script of that world's top-level
// document.
inline void install_carrier_pair(
    WebKitUserContentManager* content, char const* bare, char const* relayed, GCallback handler, char const* relay)
{
    static constexpr char world[] = "bench-relay";
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + bare).c_str(), handler, nullptr);
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + relayed).c_str(), handler, nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, bare, nullptr);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, relayed, world);
    WebKitUserScript* script = webkit_user_script_new_for_world(
        relay, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// Two script-message carriers whose replies come back as promises:
// - "bareReply", in the page's own world;
// - "relayedReply", behind a relay in the top-level document: the page
//   dispatches a "bench-call" event whose detail is [id, text] on window,
//   the relay posts the text and dispatches the reply as a "bench-answer"
//   event with [id, reply]. This is the form a bridge would need, since the
//   handler's owner must not be page-reachable and must know which document
//   posted.
inline void install_reply_carriers(WebKitUserContentManager* content)
{
    static constexpr char relay[] = R"js((function () {
  const handler = window.webkit.messageHandlers.relayedReply;
  const post = handler.postMessage.bind(handler);
  window.addEventListener('bench-call', (event) => {
    event.stopImmediatePropagation();
    const [id, text] = event.detail;
    post(text).then((reply) => window.dispatchEvent(new CustomEvent('bench-answer', { detail: [id, reply] })));
  }, true);
})();)js";
    install_carrier_pair(content, "bareReply", "relayedReply", G_CALLBACK(reply_to_message), relay);
}

} // namespace bench
