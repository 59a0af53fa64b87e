#include "platform/gtk/gtk_web_window.h"
#include "platform/body_limit.h"
#include "platform/gtk/gtk_call_reply.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_monitor.h"
#include "platform/gtk/gtk_pixbuf.h"
#include "context/scripts/endpoint_scripts.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace casement::platform {

namespace {

WebKitSettings* make_settings(WindowConfig const& config)
{
    WebKitSettings* settings = webkit_settings_new();
    // Developer tools stay off for every web view, whatever the entry says.
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_javascript(settings, !config.javascript_disabled);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    if (config.user_agent)
        webkit_settings_set_user_agent(settings, config.user_agent->c_str());
    return settings;
}

} // namespace

ErrorOr<std::unique_ptr<GtkWebWindow>> GtkWebWindow::create(
    GtkBackend& backend, WindowConfig const& config, WebViewSetup const& setup, WebKitWebContext* context, RgbaImage const& icon)
{
    std::unique_ptr<GtkWebWindow> self(new GtkWebWindow(backend, config.label));
    self->m_client = setup.client;
    self->m_maximizable = config.maximizable;
    self->m_minimizable = config.minimizable;
    self->m_always_on_top = config.always_on_top;
    self->m_first_address = config.url.href();

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window)
        return Error::platform_failure("the window could not be created");
    self->m_window = window;
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(config.width), static_cast<int>(config.height));
    self->m_size_limits = { config.min_width, config.min_height, config.max_width, config.max_height };
    self->apply_size_limits();
    if (config.x && config.y)
        gtk_window_move(GTK_WINDOW(window), static_cast<int>(*config.x), static_cast<int>(*config.y));
    else if (config.center)
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(GTK_WINDOW(window), config.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), config.decorations);
    gtk_window_set_deletable(GTK_WINDOW(window), config.closable);
    gtk_window_set_keep_above(GTK_WINDOW(window), config.always_on_top);
    gtk_window_set_keep_below(GTK_WINDOW(window), config.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), config.skip_taskbar);
    gtk_window_set_accept_focus(GTK_WINDOW(window), config.focusable);
    if (GdkPixbuf* pixbuf = pixbuf_from_rgba(icon)) {
        gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
        g_object_unref(pixbuf);
    }

    WebKitSettings* settings = make_settings(config);
    // Media may start playing without a user gesture.
    WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    self->install_message_endpoint(content, setup.invocation_key);
    for (auto const& script : setup.startup_scripts) {
        WebKitUserScript* user_script = webkit_user_script_new(
            script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, user_script);
        webkit_user_script_unref(user_script);
    }
    auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, "website-policies",
        policies, "user-content-manager", content, "is-controlled-by-automation", FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(policies);
    g_object_unref(content);
    self->m_web_view = web_view;
    self->m_layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(self->m_layout), GTK_WIDGET(web_view), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), self->m_layout);

    if (config.drag_drop_enabled)
        self->take_file_drops();

    self->connect_window_events();
    self->connect_engine_reports();

    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* destroyed = static_cast<GtkWebWindow*>(data);
        if (destroyed->m_client)
            destroyed->m_client->window_event(*destroyed, WindowEvent { .kind = WindowEvent::Kind::Destroyed });
        // The web view may outlive the window a while (a script still
        // running holds it); what it reports then is for no one.
        if (destroyed->m_web_view)
            g_signal_handlers_disconnect_by_data(destroyed->m_web_view, destroyed);
        destroyed->m_window = nullptr;
        destroyed->m_layout = nullptr;
        destroyed->m_menu_bar = nullptr;
        destroyed->m_web_view = nullptr;
        destroyed->m_backend.window_destroyed(destroyed);
    }),
        self.get());

    webkit_web_view_load_uri(web_view, config.url.href().c_str());
    if (config.visible) {
        gtk_widget_show_all(window);
        if (config.maximized)
            gtk_window_maximize(GTK_WINDOW(window));
        if (config.fullscreen)
            gtk_window_fullscreen(GTK_WINDOW(window));
        if (config.focus)
            gtk_window_present(GTK_WINDOW(window));
    }
    return self;
}

void GtkWebWindow::evaluate_script(std::string const& script)
{
    // A script for a document whose process has ended has nowhere to run.
    if (m_page_gone)
        return;
    // Until the load commits, WebKit may run it in the next document.
    if (m_navigation.open())
        return m_navigation.hold(script);
    if (m_web_view)
        webkit_web_view_evaluate_javascript(
            m_web_view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
}

namespace {

// What the relay adds to a page's message text: the key member.
constexpr size_t kRelayKeyMemberBytes = 64;

// One text the relay posts; `too_long` when its UTF-8 form is longer than
// kMaxPageMessageBytes and the key member the relay adds (and it was not
// kept). The relay posts no longer page text than the limit in UTF-16 units.
struct RelayedText {
    std::string text;
    bool too_long { false };
};

// What the relay posts: [document address, text], or [document address,
// JSON text of the list of texts, count] for calls posted together
// (call_batch: their texts, which hold no more than kMaxPageMessageBytes in
// all, with their key members).
struct RelayedPost {
    std::string address;
    RelayedText text;
    std::optional<std::vector<std::string>> call_batch;
};

// Null when `value` is no string.
std::optional<RelayedText> read_relayed_text(JSCValue* value, size_t limit = kMaxPageMessageBytes + kRelayKeyMemberBytes)
{
    if (!jsc_value_is_string(value))
        return std::nullopt;
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    if (!bytes)
        return std::nullopt;
    RelayedText text;
    gsize size = 0;
    auto const* data = static_cast<char const*>(g_bytes_get_data(bytes, &size));
    if (size > limit)
        text.too_long = true;
    else
        text.text.assign(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

// The texts of a batch, one JSON text read at once: far cheaper than
// reading a list through the engine's value API item by item.
std::optional<std::vector<std::string>> read_relayed_batch(JSCValue* list_text, JSCValue* count_value)
{
    if (!jsc_value_is_number(count_value))
        return std::nullopt;
    double count = jsc_value_to_double(count_value);
    if (!(count >= 2) || count > static_cast<double>(kMaxPageMessageBytes))
        return std::nullopt;
    auto text = read_relayed_text(list_text, kMaxPageMessageBytes + static_cast<size_t>(count) * kRelayKeyMemberBytes);
    if (!text || text->too_long)
        return std::nullopt;
    auto list = nlohmann::json::parse(text->text, nullptr, false);
    if (!list.is_array() || list.size() != static_cast<size_t>(count))
        return std::nullopt;
    std::vector<std::string> texts;
    texts.reserve(list.size());
    for (auto& item : list) {
        if (!item.is_string())
            return std::nullopt;
        texts.push_back(std::move(item.get_ref<std::string&>()));
    }
    return texts;
}

std::optional<RelayedPost> read_relayed_post(JSCValue* value, bool batch_allowed = false)
{
    if (!jsc_value_is_array(value))
        return std::nullopt;
    JSCValue* address = jsc_value_object_get_property_at_index(value, 0);
    JSCValue* content = jsc_value_object_get_property_at_index(value, 1);
    JSCValue* count = jsc_value_object_get_property_at_index(value, 2);
    std::optional<RelayedPost> post;
    if (jsc_value_is_string(address)) {
        std::optional<RelayedText> text;
        std::optional<std::vector<std::string>> batch;
        if (batch_allowed && !jsc_value_is_undefined(count))
            batch = read_relayed_batch(content, count);
        else
            text = read_relayed_text(content);
        if (text || batch) {
            post.emplace();
            if (text)
                post->text = std::move(*text);
            post->call_batch = std::move(batch);
            char* address_text = jsc_value_to_string(address);
            post->address = address_text ? address_text : "";
            g_free(address_text);
        }
    }
    g_object_unref(address);
    g_object_unref(content);
    g_object_unref(count);
    return post;
}

} // namespace

// The message endpoint. The handlers live in an isolated script world that
// page scripts cannot reach, where the relay (page/relay.js) runs in
// every frame: it alone holds the invocation key, which it adds to what it
// posts, and every message is attributed to the document that posted it, as
// the relay reads that document's address itself. Pages post through
// window.ipc.postMessage (the top-level document only), which hands the
// text to the relay in a DOM event that the relay consumes, and cancels,
// before any page listener can see it; an event nobody cancelled found no
// relay (its listener was erased, as document.open() does), and the post
// fails instead of vanishing. Texts longer than kMaxPageMessageBytes are
// refused on both sides of the relay and again here.
//
// The relay also carries the page bridge's calls; a call the relay posts
// comes here to be answered by the handler's reply. No answer is lost: a
// refused or failed post is answered with an error, and a call the shell
// drops gets the null reply.
void GtkWebWindow::install_message_endpoint(WebKitUserContentManager* content, std::string const& invocation_key)
{
    std::string const world(wire::relay_world);
    std::string const message_handler(wire::relay_message_handler);
    std::string const call_handler(wire::relay_call_handler);
    g_signal_connect(content, ("script-message-received::" + message_handler).c_str(),
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
            auto* self = static_cast<GtkWebWindow*>(data);
            auto post = read_relayed_post(webkit_javascript_result_get_js_value(result));
            if (self->m_client && post && !post->text.too_long)
                self->m_client->message_posted(*self, std::move(post->text.text), std::move(post->address));
        }),
        this);
    webkit_user_content_manager_register_script_message_handler_in_world(content, message_handler.c_str(), world.c_str());

    // Calls whose answers come back as the handler's replies: the relay posts
    // them and hands each reply back to the document in an answer event.
    g_signal_connect(content, ("script-message-with-reply-received::" + call_handler).c_str(),
        G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) -> gboolean {
            static_cast<GtkWebWindow*>(data)->take_relayed_calls(value, reply);
            return TRUE;
        }),
        this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, call_handler.c_str(), world.c_str());

    std::string relay = relay_script(invocation_key, kMaxPageMessageBytes);
    WebKitUserScript* relay_user_script = webkit_user_script_new_for_world(
        relay.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(content, relay_user_script);
    webkit_user_script_unref(relay_user_script);

    std::string endpoint = relayed_message_endpoint_script(kMaxPageMessageBytes);
    WebKitUserScript* endpoint_script = webkit_user_script_new(
        endpoint.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, endpoint_script);
    webkit_user_script_unref(endpoint_script);
}

void GtkWebWindow::take_relayed_calls(JSCValue* value, WebKitScriptMessageReply* reply)
{
    // Dropped unused, it gives the null reply: the call is not answered,
    // unless the post is well formed and the shell takes it.
    auto pending = GtkCallReply::create(m_backend, reply, jsc_value_get_context(value));
    auto post = read_relayed_post(value, true);
    if (!m_client || !post)
        return;
    if (!post->call_batch) {
        if (post->text.too_long)
            pending->send(CallReply { .success = false, .json_text = "\"" + body_limit_message(kMaxPageMessageBytes) + "\"" });
        else
            m_client->call_posted(*this, std::move(post->text.text), std::move(post->address), GtkCallReply::replier(pending));
        return;
    }
    // A call may close the window: the calls after it find it gone and go
    // unanswered.
    auto& backend = m_backend;
    std::string const label = this->label();
    auto batch = std::make_shared<GtkCallReply::Batch>(pending, post->call_batch->size());
    for (size_t index = 0; index < post->call_batch->size(); ++index) {
        if (backend.find_window(label) == this && m_client)
            m_client->call_posted(*this, std::move((*post->call_batch)[index]), post->address, batch->replier(index));
    }
    batch->close();
}

std::string GtkWebWindow::title() const
{
    char const* text = m_window ? gtk_window_get_title(GTK_WINDOW(m_window)) : nullptr;
    return text ? text : "";
}

double GtkWebWindow::scale_factor() const
{
    return m_window ? gtk_widget_get_scale_factor(m_window) : 1.0;
}

Position GtkWebWindow::inner_position() const
{
    GdkWindow* native = m_window ? gtk_widget_get_window(m_window) : nullptr;
    if (!native)
        return {};
    int x = 0, y = 0;
    gdk_window_get_origin(native, &x, &y);
    return { x * scale_factor(), y * scale_factor() };
}

Position GtkWebWindow::outer_position() const
{
    GdkWindow* native = m_window ? gtk_widget_get_window(m_window) : nullptr;
    if (!native)
        return {};
    GdkRectangle frame {};
    gdk_window_get_frame_extents(native, &frame);
    return { frame.x * scale_factor(), frame.y * scale_factor() };
}

Size GtkWebWindow::inner_size() const
{
    if (!m_window)
        return {};
    GdkWindow* native = gtk_widget_get_window(m_window);
    int width = native ? gdk_window_get_width(native) : 0;
    int height = native ? gdk_window_get_height(native) : 0;
    if (!native)
        gtk_window_get_size(GTK_WINDOW(m_window), &width, &height);
    return { width * scale_factor(), height * scale_factor() };
}

Size GtkWebWindow::outer_size() const
{
    GdkWindow* native = m_window ? gtk_widget_get_window(m_window) : nullptr;
    if (!native)
        return inner_size();
    GdkRectangle frame {};
    gdk_window_get_frame_extents(native, &frame);
    return { frame.width * scale_factor(), frame.height * scale_factor() };
}

bool GtkWebWindow::flag(WindowFlag flag) const
{
    if (!m_window)
        return false;
    auto* window = GTK_WINDOW(m_window);
    GdkWindow* native = gtk_widget_get_window(m_window);
    GdkWindowState state = native ? gdk_window_get_state(native) : GdkWindowState {};
    switch (flag) {
    case WindowFlag::Fullscreen:
        return state & GDK_WINDOW_STATE_FULLSCREEN;
    case WindowFlag::Minimized:
        return state & GDK_WINDOW_STATE_ICONIFIED;
    case WindowFlag::Maximized:
        return gtk_window_is_maximized(window);
    case WindowFlag::Focused:
        return gtk_window_is_active(window);
    case WindowFlag::Decorated:
        return gtk_window_get_decorated(window);
    case WindowFlag::Resizable:
        return gtk_window_get_resizable(window);
    case WindowFlag::Maximizable:
        return m_maximizable && gtk_window_get_resizable(window);
    case WindowFlag::Minimizable:
        return m_minimizable;
    case WindowFlag::Closable:
        return gtk_window_get_deletable(window);
    case WindowFlag::Visible:
        return gtk_widget_get_visible(m_window);
    case WindowFlag::Enabled:
        return gtk_widget_get_sensitive(m_window);
    case WindowFlag::AlwaysOnTop:
        return m_always_on_top;
    }
    return false;
}

Theme GtkWebWindow::theme() const
{
    GtkSettings* settings = m_window ? gtk_widget_get_settings(m_window) : gtk_settings_get_default();
    gboolean prefer_dark = FALSE;
    char* theme_name = nullptr;
    if (settings)
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
    bool dark
        = prefer_dark || (theme_name && g_str_has_suffix(theme_name, "-dark")) || (theme_name && g_str_has_suffix(theme_name, ":dark"));
    g_free(theme_name);
    return dark ? Theme::Dark : Theme::Light;
}

std::optional<Monitor> GtkWebWindow::current_monitor() const
{
    GdkWindow* native = m_window ? gtk_widget_get_window(m_window) : nullptr;
    if (!native)
        return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(native), native);
    if (!monitor)
        return std::nullopt;
    return monitor_facts(monitor);
}

void GtkWebWindow::set_menu_bar(GtkWidget* menu_bar)
{
    if (m_menu_bar)
        gtk_widget_destroy(m_menu_bar);
    m_menu_bar = nullptr;
    if (!menu_bar)
        return;
    if (!m_layout) {
        // The window is gone: drop the new bar's floating reference.
        g_object_ref_sink(menu_bar);
        gtk_widget_destroy(menu_bar);
        g_object_unref(menu_bar);
        return;
    }
    m_menu_bar = menu_bar;
    gtk_box_pack_start(GTK_BOX(m_layout), menu_bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(m_layout), menu_bar, 0);
    gtk_widget_show_all(menu_bar);
}

Position GtkWebWindow::web_view_position() const
{
    if (!m_window || !m_web_view)
        return {};
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(m_web_view), m_window, 0, 0, &x, &y);
    return { x * scale_factor(), y * scale_factor() };
}

Size GtkWebWindow::web_view_size() const
{
    if (!m_web_view)
        return {};
    auto* widget = GTK_WIDGET(m_web_view);
    return { gtk_widget_get_allocated_width(widget) * scale_factor(), gtk_widget_get_allocated_height(widget) * scale_factor() };
}

void GtkWebWindow::apply_size_limits()
{
    auto const& limits = m_size_limits;
    GdkGeometry geometry {};
    int hints = 0;
    if (limits.min_width || limits.min_height) {
        geometry.min_width = static_cast<int>(limits.min_width.value_or(0));
        geometry.min_height = static_cast<int>(limits.min_height.value_or(0));
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (limits.max_width || limits.max_height) {
        geometry.max_width = static_cast<int>(limits.max_width.value_or(G_MAXSHORT));
        geometry.max_height = static_cast<int>(limits.max_height.value_or(G_MAXSHORT));
        hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

GtkWebWindow::~GtkWebWindow()
{
    withdraw_wait_offer();
    if (m_window) {
        g_signal_handlers_disconnect_by_data(m_window, this);
        gtk_widget_destroy(m_window);
    }
}

} // namespace casement::platform
