#pragma once

// The page scripts that the backends install ahead of the start-up scripts,
// filled from their templates in page/: the message endpoints
// (window.ipc), the Linux relay, and the Windows file drop forwarder.

#include <cstddef>
#include <string>
#include <string_view>

namespace casement {

// page/relay.js: the relay of the isolated script world (Linux), holding the
// invocation key (its Z85 text) and refusing texts longer than `limit`.
std::string relay_script(std::string_view invocation_key, size_t limit);

// page/relayed_message_endpoint.js: window.ipc that hands texts of at most
// `limit` characters to the relay (Linux).
std::string relayed_message_endpoint_script(size_t limit);

// page/engine_message_endpoint.js: window.ipc over the engine's own message
// channel (Windows).
std::string_view engine_message_endpoint_script();

// page/file_drop_forwarder.js: reports file drags to the host (Windows).
std::string_view file_drop_forwarder_script();

} // namespace casement
