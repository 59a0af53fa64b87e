#include "silent_file_manager.h"

#include <gio/gio.h>

#include <string_view>
#include <thread>

namespace casement::e2e {

namespace {

constexpr char const* kFileManagerName = "org.freedesktop.FileManager1";

// Starting and stopping the bus also unset DISPLAY (against X11 bus
// autolaunch); the tests and the program under test still need it.
template<typename Work> void keeping_display(Work const& work)
{
    char const* display = g_getenv("DISPLAY");
    std::string const kept = display ? display : "";
    work();
    if (display)
        g_setenv("DISPLAY", kept.c_str(), TRUE);
}

} // namespace

SilentFileManager::SilentFileManager()
{
    m_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
    keeping_display([&] { g_test_dbus_up(m_bus); });
    if (auto const* address = g_test_dbus_get_bus_address(m_bus))
        m_address = address;
    if (m_address.empty())
        return;
    m_connection = g_dbus_connection_new_for_address_sync(m_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!m_connection)
        return;

    // A filter runs on the connection's own thread, so requests are taken
    // while the test thread waits; consuming the message leaves it unanswered.
    m_filter = g_dbus_connection_add_filter(
        m_connection,
        +[](GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) -> GDBusMessage* {
            if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL
                || std::string_view(g_dbus_message_get_member(message) ?: "") != "ShowItems")
                return message;
            std::vector<std::string> items;
            GVariant* body = g_dbus_message_get_body(message);
            if (body && g_variant_is_of_type(body, G_VARIANT_TYPE("(ass)"))) {
                GVariantIter* uris = nullptr;
                gchar const* uri = nullptr;
                g_variant_get(body, "(as&s)", &uris, nullptr);
                while (g_variant_iter_next(uris, "&s", &uri))
                    items.emplace_back(uri);
                g_variant_iter_free(uris);
            }
            static_cast<SilentFileManager*>(data)->record(std::move(items));
            g_object_unref(message);
            return nullptr;
        },
        this, nullptr);

    GVariant* reply = g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", kFileManagerName, 4u /* do not queue */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
    if (!reply)
        return;
    guint32 outcome = 0;
    g_variant_get(reply, "(u)", &outcome);
    g_variant_unref(reply);
    m_ready = outcome == 1; // the primary owner
}

SilentFileManager::~SilentFileManager()
{
    if (m_connection) {
        // Closed first: a filter may still be running while it is removed.
        g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
        if (m_filter)
            g_dbus_connection_remove_filter(m_connection, m_filter);
        g_object_unref(m_connection);
    }
    if (m_bus) {
        keeping_display([&] { g_test_dbus_down(m_bus); });
        g_object_unref(m_bus);
    }
}

void SilentFileManager::record(std::vector<std::string> items)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(items));
}

std::vector<std::vector<std::string>> SilentFileManager::wait_requests(size_t count, std::chrono::milliseconds timeout) const
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        {
            std::lock_guard lock(m_mutex);
            if (m_requests.size() >= count || std::chrono::steady_clock::now() >= deadline)
                return m_requests;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace casement::e2e
