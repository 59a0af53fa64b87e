#pragma once

// Answers delivered as scripts evaluated in the page: the page bridge
// object's runCallback called with a callback id and the data.

#include "bridge/channel/page_channel.h"
#include "bridge/dispatch/invocation.h"

#include <string>
#include <string_view>

namespace casement {

// page/run_callback.js: the page bridge object's runCallback with the id and
// the data expression.
std::string run_callback_script(CallbackId id, std::string_view data_expression);

// A direct answer: runCallback with the data expression of `json_text`.
std::string direct_answer_script(CallbackId id, std::string_view json_text);

// Whether answers on the message transport may go through a page channel: not
// for the fetch of a parked payload itself (its answer would be parked again),
// and not once the page has given up on the custom protocol, which the fetch
// would need.
bool message_answer_may_use_channel(std::string_view command_key, bool custom_protocol_ipc_blocked);

// Answers one call on the message transport. Failures go directly to the
// error callback. Object and array texts, and raw bytes, go through a channel
// bound to the success callback when `channel_use_allowed`; everything else
// is answered directly, raw bytes then as a JSON array of numbers. A failure
// whose value cannot be written is answered to the error callback with the
// writer's message instead. Returns whether a script was queued.
bool answer_on_message_transport(
    InvocationResult result, CallbackId success_id, CallbackId error_id, bool channel_use_allowed, ChannelTarget const& target);

} // namespace casement
