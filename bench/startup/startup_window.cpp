// The bare WebKitGTK window of the page benchmarks (raw_scheme_page: an
// ephemeral web context, one custom scheme, the bench relay in an isolated
// world), plus what a variant of startup_shares asks for, so that the
// shell's start-up work can be added to it one piece at a time:
//   - start-up scripts, each at document start in all frames, in the page's
//     world or in a named isolated world;
//   - the shell's other set-up: a persistent website data manager with a
//     cookie store, the shell's web view settings and website policies, the
//     shell's script message handlers, a navigation policy handler.
// Usage: startup_window URL VARIANT.json
// VARIANT.json: { "scripts": [{ "world": "" or a name, "text": "..." }],
//                 "data_folder": "" or a folder, "shell_settings": bool,
//                 "message_handlers": [[name, world, with_reply]], "policy_handler": bool,
//                 "warm_first": bool (an empty document ahead of the page) }
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "../roundtrip/reply_carriers.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

void answer(WebKitURISchemeRequest* request, gpointer)
{
    static char const body[] = "\"1.0.0\"";
    GInputStream* stream = g_memory_input_stream_new_from_data(body, sizeof body - 1, nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, sizeof body - 1);
    webkit_uri_scheme_response_set_content_type(response, "application/json");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !gtk_init_check(nullptr, nullptr))
        return 2;
    std::ifstream file(argv[2]);
    std::stringstream text;
    text << file.rdbuf();
    auto variant = nlohmann::json::parse(text.str(), nullptr, false);
    if (!variant.is_object())
        return 2;

    WebKitWebContext* context = nullptr;
    auto data_folder = variant.value("data_folder", std::string());
    if (data_folder.empty()) {
        context = webkit_web_context_new_ephemeral();
    } else {
        WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
            "base-data-directory", data_folder.c_str(), "base-cache-directory", (data_folder + "/cache").c_str(), nullptr);
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
            (data_folder + "/cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        context = webkit_web_context_new_with_website_data_manager(manager);
        g_object_unref(manager);
    }
    webkit_web_context_register_uri_scheme(context, "ipc", answer, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    bench::install_reply_carriers(content);
    for (auto const& handler : variant.value("message_handlers", nlohmann::json::array())) {
        auto name = handler[0].get<std::string>();
        auto world = handler[1].get<std::string>();
        if (handler[2].get<bool>()) {
            g_signal_connect(content, ("script-message-with-reply-received::" + name).c_str(), G_CALLBACK(reply_to_message), nullptr);
            webkit_user_content_manager_register_script_message_handler_with_reply(content, name.c_str(), world.c_str());
        } else {
            webkit_user_content_manager_register_script_message_handler_in_world(content, name.c_str(), world.c_str());
        }
    }
    for (auto const& script : variant.value("scripts", nlohmann::json::array())) {
        auto world = script["world"].get<std::string>();
        auto source = script["text"].get<std::string>();
        WebKitUserScript* user_script = world.empty()
            ? webkit_user_script_new(
                source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr)
            : webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
        webkit_user_content_manager_add_script(content, user_script);
        webkit_user_script_unref(user_script);
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
    WebKitWebView* view = nullptr;
    if (variant.value("shell_settings", false)) {
        WebKitSettings* settings = webkit_settings_new();
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_enable_javascript(settings, TRUE);
        webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
        WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, "website-policies",
            policies, "user-content-manager", content, "is-controlled-by-automation", FALSE, nullptr));
        g_object_unref(settings);
        g_object_unref(policies);
    } else {
        view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    }
    g_object_unref(content);
    if (variant.value("policy_handler", false))
        g_signal_connect(view, "decide-policy",
            G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer) -> gboolean { return FALSE; }),
            nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (variant.value("warm_first", false)) {
        // An empty document first, which runs the start-up scripts once in
        // the new web process, then the page.
        static std::string address;
        address = argv[1];
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* web_view, WebKitLoadEvent event, gpointer) {
            static bool done = false;
            if (event == WEBKIT_LOAD_FINISHED && !done) {
                done = true;
                webkit_web_view_load_uri(web_view, address.c_str());
            }
        }),
            nullptr);
        webkit_web_view_load_html(view, "<!doctype html>", "http://127.0.0.1/");
    } else {
        webkit_web_view_load_uri(view, argv[1]);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
