#pragma once

// Page-visible names of the invocation protocol, as page/wire_format.json
// defines them for both sides.

#include "page/wire_format.h"

#include <string_view>

namespace casement {

// Request headers of the custom-protocol transport.
inline constexpr std::string_view kInvokeKeyHeader = wire::invoke_key_header;
inline constexpr std::string_view kCallbackHeader = wire::callback_header;
inline constexpr std::string_view kErrorCallbackHeader = wire::error_header;

// Response header telling a success ("ok") from a failure ("error").
inline constexpr std::string_view kResponseKindHeader = wire::response_kind_header;

// Member of a posted message that carries the invocation key.
inline constexpr std::string_view kInvokeKeyMessageField = wire::invoke_key_member;

// Command keys of module commands begin with this prefix.
inline constexpr std::string_view kModuleKeyPrefix = wire::module_key_prefix;

} // namespace casement
