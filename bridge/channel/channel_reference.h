#pragma once

// A page channel passed as a command argument travels as the text
// "__CHANNEL__:" + its id in decimal.

#include "base/error.h"
#include "bridge/dispatch/invocation.h"
#include "page/wire_format.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace casement {

inline constexpr std::string_view kChannelReferencePrefix = wire::channel_reference_prefix;

// The channel id of a reference: the prefix, then an unsigned 32-bit decimal
// number with an optional "+". Anything else fails with
// "invalid channel value `<text>`, expected a string in the `__CHANNEL__:ID` format".
ErrorOr<CallbackId> parse_channel_reference(std::string_view text);

// The same for an argument taken from a JSON payload; a value that is not a
// string fails with the same message, naming the value's JSON text.
ErrorOr<CallbackId> read_channel_argument(nlohmann::json const& value);

} // namespace casement
