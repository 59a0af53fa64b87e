#pragma once

// The version of the desktop shell that serves the page bridge, answered by
// "plugin:app|casement_version".

#include <string_view>

namespace casement {

inline constexpr std::string_view kCasementShellVersion = "1.0.0";

} // namespace casement
