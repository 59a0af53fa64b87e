#include "platform/platform.h"

#include <glib.h>

#include <cstdio>
#include <unistd.h>

namespace casement::platform {

void log_recovery(std::string_view line)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
    // Standard error that goes to the journal already put the line there.
    if (g_log_writer_is_journald(fileno(stderr)) || access("/run/systemd/journal/socket", W_OK) != 0)
        return;
    GLogField const fields[] = {
        { "MESSAGE", line.data(), static_cast<gssize>(line.size()) },
        { "PRIORITY", "4", -1 },
        { "SYSLOG_IDENTIFIER", "quillet-dev", -1 },
    };
    g_log_writer_journald(G_LOG_LEVEL_WARNING, fields, G_N_ELEMENTS(fields), nullptr);
}

} // namespace casement::platform
