#pragma once

// The page scripts of the built-in modules that carry host values: the path
// module's separator and delimiter, and the window module's drag regions.

#include "base/error.h"

#include <string>
#include <string_view>

namespace casement {

// "/" and ":" on POSIX hosts, "\" and ";" on Windows.
ErrorOr<std::string> build_path_module_script(std::string_view separator, std::string_view delimiter);
ErrorOr<std::string> build_drag_region_script(std::string_view os_name);

} // namespace casement
