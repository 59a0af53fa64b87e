#pragma once

// A file manager that never answers: a private session bus (a dbus-daemon
// of the test's own) on which the freedesktop file manager name is taken,
// and every ShowItems request is recorded and left unanswered, as by a file
// manager that hangs.

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

typedef struct _GTestDBus GTestDBus;
typedef struct _GDBusConnection GDBusConnection;

namespace casement::e2e {

class SilentFileManager {
public:
    SilentFileManager();
    ~SilentFileManager();
    SilentFileManager(SilentFileManager const&) = delete;
    SilentFileManager& operator=(SilentFileManager const&) = delete;

    // False when no bus could be started or the name could not be taken.
    bool is_ready() const { return m_ready; }
    // The environment value that points a program at the private bus.
    std::string const& bus_address() const { return m_address; }

    // The item URIs of each ShowItems request so far, once there are at
    // least `count` requests or `timeout` has passed.
    std::vector<std::vector<std::string>> wait_requests(size_t count, std::chrono::milliseconds timeout) const;

private:
    void record(std::vector<std::string> items);

    GTestDBus* m_bus { nullptr };
    GDBusConnection* m_connection { nullptr };
    unsigned m_filter { 0 };
    std::string m_address;
    bool m_ready { false };
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::string>> m_requests;
};

} // namespace casement::e2e
