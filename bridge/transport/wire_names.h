#pragma once

// Page-visible names of the invocation protocol. The page's bridge script
// uses the same spellings.

#include <string_view>

namespace casement {

// Request headers of the custom-protocol transport.
inline constexpr std::string_view kInvokeKeyHeader = "Casement-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Casement-Callback";
inline constexpr std::string_view kErrorCallbackHeader = "Casement-Error";

// Response header telling a success ("ok") from a failure ("error").
inline constexpr std::string_view kResponseKindHeader = "Casement-Response";

// Member of a posted message that carries the invocation key.
inline constexpr std::string_view kInvokeKeyMessageField = "__CASEMENT_INVOKE_KEY__";

// Command keys of module commands begin with this prefix.
inline constexpr std::string_view kModuleKeyPrefix = "plugin:";

} // namespace casement
