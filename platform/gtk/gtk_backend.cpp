#include "platform/gtk/gtk_backend.h"
#include "platform/body_limit.h"
#include "platform/gtk/gtk_downloads.h"
#include "platform/gtk/gtk_monitor.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace casement::platform {

HostFacts host_facts()
{
    // WebKitGTK serves custom schemes under their own names.
    return {
        .os_name = "linux", .path_separator = "/", .path_delimiter = ":", .scheme_form = HostFacts::SchemeForm::Custom, .call_replies = true
    };
}

ErrorOr<std::unique_ptr<Backend>> Backend::create()
{
    if (!gtk_init_check(nullptr, nullptr)) {
        char const* display = g_getenv("DISPLAY");
        return Error::platform_failure(
            std::string("cannot open display ") + (display ? "\"" + std::string(display) + "\"" : "(DISPLAY is not set)"));
    }
    return std::unique_ptr<Backend>(std::make_unique<GtkBackend>());
}

GtkBackend::~GtkBackend()
{
    destroy_windows();
    for (auto& shared : m_contexts)
        g_object_unref(shared.context);
}

std::optional<std::string> GtkBackend::user_data_folder() const
{
    // GLib reads $XDG_DATA_HOME, falling back to ~/.local/share.
    char const* folder = g_get_user_data_dir();
    if (!folder || !*folder)
        return std::nullopt;
    return std::string(folder);
}

bool GtkBackend::on_main_thread() const
{
    return std::this_thread::get_id() == m_main_thread;
}

std::optional<Monitor> GtkBackend::primary_monitor()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    // An X server without a primary output (Xvfb) still has a first monitor.
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (!monitor)
        return std::nullopt;
    return monitor_facts(monitor);
}

std::vector<Monitor> GtkBackend::available_monitors()
{
    std::vector<Monitor> monitors;
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i)
        monitors.push_back(monitor_facts(gdk_display_get_monitor(display, i)));
    return monitors;
}

std::optional<Monitor> GtkBackend::monitor_from_point(double x, double y)
{
    // The point is in physical pixels; GDK places monitors in logical ones.
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
        auto facts = monitor_facts(gdk_display_get_monitor(display, i));
        if (x >= facts.position.x && y >= facts.position.y && x < facts.position.x + facts.size.width
            && y < facts.position.y + facts.size.height)
            return facts;
    }
    return std::nullopt;
}

Position GtkBackend::cursor_position()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return {};
    double x = 0, y = 0;
    GdkScreen* screen = nullptr;
    gdk_device_get_position_double(pointer, &screen, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y));
    double scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return { x * scale, y * scale };
}

GtkWebWindow* GtkBackend::window_for(WebKitWebView* web_view) const
{
    return find_open_window([web_view](GtkWebWindow const& window) { return window.web_view() == web_view; });
}

namespace {

// The body's declared length, when the page's engine sent one.
std::optional<uint64_t> declared_length(WebKitURISchemeRequest* request)
{
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!headers || soup_message_headers_get_encoding(headers) != SOUP_ENCODING_CONTENT_LENGTH)
        return std::nullopt;
    return static_cast<uint64_t>(soup_message_headers_get_content_length(headers));
}

// Reads at most `limit` bytes of the body; a body that proves longer fails
// at once, before the rest is read.
ErrorOr<std::vector<uint8_t>> read_request_body(WebKitURISchemeRequest* request, size_t limit)
{
    if (auto length = declared_length(request); length && *length > limit)
        return body_over_limit(limit);
    std::vector<uint8_t> body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream)
        return body;
    if (auto length = declared_length(request))
        body.reserve(static_cast<size_t>(*length));
    uint8_t buffer[16384];
    bool too_long = false;
    while (true) {
        gssize count = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        if (count <= 0)
            break;
        if (static_cast<size_t>(count) > limit - body.size()) {
            too_long = true;
            break;
        }
        body.insert(body.end(), buffer, buffer + count);
    }
    g_object_unref(stream);
    if (too_long)
        return body_over_limit(limit);
    return body;
}

void finish_request(WebKitURISchemeRequest* request, SchemeResponse& answer)
{
    // The stream takes the body over rather than a copy of it: a parked
    // payload may be many megabytes.
    auto* body = new std::vector<uint8_t>(std::move(answer.body));
    gsize const length = body->size();
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), length, [](gpointer held) { delete static_cast<std::vector<uint8_t>*>(held); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(length));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (auto const& [name, value] : answer.headers) {
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(response, value.c_str());
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// A scheme request until it has been finished. The engine takes the answer
// on the main thread only.
class PendingSchemeRequest {
public:
    PendingSchemeRequest(GtkBackend& backend, WebKitURISchemeRequest* request)
        : m_backend(backend)
        , m_request(request)
    {
        g_object_ref(m_request);
    }
    PendingSchemeRequest(PendingSchemeRequest const&) = delete;
    PendingSchemeRequest& operator=(PendingSchemeRequest const&) = delete;

    ~PendingSchemeRequest()
    {
        WebKitURISchemeRequest* request = m_request;
        if (m_finished.exchange(true)) {
            release(request);
            return;
        }
        on_main([request] {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the request was not answered");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            g_object_unref(request);
        });
    }

    void finish(SchemeResponse response)
    {
        if (m_finished.exchange(true))
            return;
        g_object_ref(m_request);
        on_main([request = m_request, response = std::move(response)]() mutable {
            finish_request(request, response);
            g_object_unref(request);
        });
    }

private:
    void on_main(std::function<void()> work)
    {
        if (m_backend.on_main_thread())
            work();
        else
            m_backend.post_to_main(std::move(work));
    }
    // Drops this object's reference on the main thread, where the engine's
    // objects live.
    void release(WebKitURISchemeRequest* request)
    {
        on_main([request] { g_object_unref(request); });
    }

    GtkBackend& m_backend;
    WebKitURISchemeRequest* m_request;
    std::atomic<bool> m_finished { false };
};

} // namespace

void GtkBackend::handle_scheme_request(WebKitURISchemeRequest* request, void* data)
{
    auto* self = static_cast<GtkBackend*>(data);
    GtkWebWindow* window = self->window_for(webkit_uri_scheme_request_get_web_view(request));
    if (!window || !window->client()) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no web view for this request");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    SchemeRequest scheme_request;
    char const* method = webkit_uri_scheme_request_get_http_method(request);
    scheme_request.method = method ? method : "GET";
    scheme_request.uri = webkit_uri_scheme_request_get_uri(request);
    char const* path = webkit_uri_scheme_request_get_path(request);
    scheme_request.path = path ? path : "";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter iterator;
        soup_message_headers_iter_init(&iterator, headers);
        char const* name = nullptr;
        char const* value = nullptr;
        while (soup_message_headers_iter_next(&iterator, &name, &value))
            scheme_request.headers.emplace_back(name, value);
    }
    // Read only if the shell asks, once it has accepted the headers.
    g_object_ref(request);
    scheme_request.read_body
        = [request, kept = std::shared_ptr<WebKitURISchemeRequest>(request, [](WebKitURISchemeRequest* held) { g_object_unref(held); })](
              size_t limit) { return read_request_body(request, limit); };

    // Every request is finished exactly once: by its answer, or, when the
    // shell lets the responder go unanswered, with an error, so that neither
    // the request nor the page's fetch stays pending.
    auto pending = std::shared_ptr<PendingSchemeRequest>(new PendingSchemeRequest(*self, request));
    SchemeResponder respond = [pending](SchemeResponse response) { pending->finish(std::move(response)); };
    std::string scheme = webkit_uri_scheme_request_get_scheme(request);
    window->client()->scheme_request(*window, scheme, std::move(scheme_request), std::move(respond));
}

WebKitWebContext* GtkBackend::context_for(std::optional<std::string> const& data_folder, std::vector<std::string> const& schemes)
{
    for (auto& shared : m_contexts) {
        if (shared.data_folder == data_folder)
            return shared.context;
    }
    WebKitWebsiteDataManager* manager = nullptr;
    if (data_folder) {
        manager = webkit_website_data_manager_new(
            "base-data-directory", data_folder->c_str(), "base-cache-directory", (*data_folder + "/cache").c_str(), nullptr);
        // Cookies are kept in memory unless given a store: keep them with the
        // rest of the profile, so a login outlives a restart.
        webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
            (*data_folder + "/cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    } else {
        manager = webkit_website_data_manager_new(nullptr);
    }
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    take_downloads(context);
    // The shell's schemes are secure (an https page may call them) and take
    // cross-origin requests, which their answers allow explicitly.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    for (auto const& scheme : schemes) {
        webkit_web_context_register_uri_scheme(context, scheme.c_str(), &GtkBackend::handle_scheme_request, this, nullptr);
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    }
    m_contexts.push_back({ data_folder, context });
    return context;
}

ErrorOr<Window*> GtkBackend::create_window(WindowConfig const& config, WebViewSetup const& setup, RgbaImage const& icon)
{
    auto& window = adopt_window(TRY(GtkWebWindow::create(*this, config, setup, context_for(setup.data_folder, setup.schemes), icon)));
    m_menus.window_created(window);
    return static_cast<Window*>(&window);
}

void GtkBackend::window_destroyed(GtkWebWindow* window)
{
    m_menus.window_destroyed(window->label());
    forget_window(window);
}

void GtkBackend::run_loop()
{
    gtk_main();
}

void GtkBackend::quit_loop()
{
    gtk_main_quit();
}

void GtkBackend::post_to_main(std::function<void()> work)
{
    auto* boxed = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void GtkBackend::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work)
{
    auto* boxed = new std::function<void()>(std::move(work));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace casement::platform
