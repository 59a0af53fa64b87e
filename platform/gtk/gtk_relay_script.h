#pragma once

// The relay: the script of the isolated world "casement-message-endpoint",
// which runs at the start of every document of every frame. Page scripts
// cannot reach that world, its objects or its message handlers, so the relay
// alone (besides the native side) holds the invocation key, and what it
// reports of its document (address and origin) is the engine's, not the
// page's.
//
// What it carries, from DOM events on its window that it consumes (and
// cancels) before any page listener:
// - texts of window.ipc.postMessage (the top-level document only), posted to
//   the handler `message_handler` as [document address, keyed text];
// - calls of the page bridge (kCallEventType):
//   - "<token> <text>": a call of the top-level document, posted to the
//     handler `call_handler`, whose reply comes back in an answer event as
//     [token, reply];
//   - [token, command, headers, body]: a call that the relay makes as a
//     custom-scheme request with the key (any document: byte payloads, the
//     channel-data fetch, the calls of frames, judged by the request's
//     Origin, which the engine sets); its answer comes back as
//     [token, [status, response kind, media type, body]], or
//     [token, [failure message]] when the request failed.
// A keyed text is the page's message text with the key added as its last
// member. Texts longer than kMaxPageMessageBytes characters are refused.

#include <string>
#include <string_view>

namespace casement::platform {

std::string build_relay_script(
    std::string_view invocation_key, std::string_view world_message_event, std::string_view message_handler, std::string_view call_handler);

} // namespace casement::platform
