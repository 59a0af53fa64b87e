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

// Asks the file manager to show `items` selected. False when no file manager
// is reachable on the session bus or it refuses.
bool show_items(GDBusConnection* bus, std::vector<std::string> const& items)
{
    if (!bus)
        return false;
    std::vector<TextHandle> uris;
    std::vector<gchar const*> uri_list;
    for (auto const& item : items) {
        auto uri = file_uri(item);
        if (uri.is_error())
            return false;
        uris.emplace_back(g_strdup(uri.value().c_str()));
        uri_list.push_back(uris.back().get());
    }
    uri_list.push_back(nullptr);

    GError* raw_error = nullptr;
    VariantHandle reply(g_dbus_connection_call_sync(bus, kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems",
        g_variant_new("(^ass)", uri_list.data(), ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw_error));
    ErrorHandle error(raw_error);
    return reply != nullptr;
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
        if (show_items(bus.get(), group.items))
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
