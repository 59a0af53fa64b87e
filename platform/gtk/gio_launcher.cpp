#include "platform/gtk/gio_launcher.h"

#include <gio/gio.h>

#include <memory>
#include <vector>

namespace casement::platform {

namespace {

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct TextFree {
    void operator()(gchar* text) const { g_free(text); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using ErrorHandle = std::unique_ptr<GError, ErrorFree>;
using TextHandle = std::unique_ptr<gchar, TextFree>;
template<typename T> using ObjectHandle = std::unique_ptr<T, ObjectUnref>;
using VariantHandle = std::unique_ptr<GVariant, VariantUnref>;

constexpr char const* kFileManagerName = "org.freedesktop.FileManager1";
constexpr char const* kFileManagerPath = "/org/freedesktop/FileManager1";

Error error_from(GError* raw, char const* fallback)
{
    ErrorHandle error(raw);
    return Error::platform_failure(error && error->message ? error->message : fallback);
}

// A relative path counts from the current directory.
ErrorOr<std::string> file_uri(std::string const& path)
{
    ObjectHandle<GFile> file(g_file_new_for_path(path.c_str()));
    TextHandle uri(file ? g_file_get_uri(file.get()) : nullptr);
    if (!uri)
        return Error::platform_failure("Failed to convert path to file:// url");
    return std::string(uri.get());
}

ErrorOr<void> launch_default_for_uri(std::string const& uri)
{
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
        return error_from(error, "no application is registered to open the target");
    return {};
}

// How long the file manager has to answer before its folder is opened
// instead; far below D-Bus's default of 25 seconds.
constexpr int kShowItemsTimeoutMs = 3000;

// Asks the file manager to show `items` selected, without waiting for it:
// the answer arrives on the main loop, and when it is an error (no file
// manager on the bus, a refusal, no answer in time) the parent folder is
// opened with its default handler instead. False when the request could not
// be made at all.
bool show_items(GDBusConnection* bus, RevealGroup const& group)
{
    if (!bus)
        return false;
    std::vector<TextHandle> uris;
    std::vector<gchar const*> uri_list;
    for (auto const& item : group.items) {
        auto uri = file_uri(item);
        if (uri.is_error())
            return false;
        uris.emplace_back(g_strdup(uri.value().c_str()));
        uri_list.push_back(uris.back().get());
    }
    uri_list.push_back(nullptr);

    auto* parent = new std::string(group.parent);
    g_dbus_connection_call(
        bus, kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems", g_variant_new("(^ass)", uri_list.data(), ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::string> folder(static_cast<std::string*>(data));
            GError* raw_error = nullptr;
            VariantHandle reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw_error));
            ErrorHandle error(raw_error);
            if (reply)
                return;
            // This runs on the main loop (the worker that asked has no loop
            // of its own), where nothing may wait: the folder's handler is
            // looked up and started without waiting for it (a sandbox's
            // portal, a D-Bus activated file manager).
            if (auto uri = file_uri(*folder); !uri.is_error())
                g_app_info_launch_default_for_uri_async(uri.value().c_str(), nullptr, nullptr, nullptr, nullptr);
        },
        parent);
    return true;
}

} // namespace

ErrorOr<void> GioLauncher::open_with_default(LaunchTarget const& target)
{
    if (target.kind == LaunchTarget::Kind::Url)
        return launch_default_for_uri(target.text);
    return launch_default_for_uri(TRY(file_uri(target.text)));
}

ErrorOr<void> GioLauncher::open_with(std::string const& program, LaunchTarget const& target)
{
    // A relative path that starts with "-" would read as an option.
    std::string argument = target.text;
    if (target.kind == LaunchTarget::Kind::Path && argument.starts_with('-'))
        argument = "./" + argument;

    std::string program_text = program;
    gchar* argv[] = { program_text.data(), argument.data(), nullptr };
    GError* raw_error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib reaps the child itself.
    if (g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &raw_error))
        return {};
    ErrorHandle error(raw_error);
    if (error && error->domain == G_SPAWN_ERROR && error->code == G_SPAWN_ERROR_NOENT)
        return Error::not_found("unknown program " + program);
    return Error::platform_failure(error && error->message ? error->message : "the program could not be started");
}

ErrorOr<void> GioLauncher::reveal(std::span<RevealGroup const> groups)
{
    GError* raw_error = nullptr;
    ObjectHandle<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error));
    ErrorHandle bus_error(raw_error);

    for (auto const& group : groups) {
        if (show_items(bus.get(), group))
            continue;
        TRY(launch_default_for_uri(TRY(file_uri(group.parent))));
    }
    return {};
}

std::shared_ptr<Launcher> make_launcher()
{
    return std::make_shared<GioLauncher>();
}

} // namespace casement::platform
