#pragma once

// The current directory of the process, as UTF-8 text.

#include "base/error.h"

#include <string>

namespace casement {

// Fails with the system's reason, e.g. when the directory has been removed.
ErrorOr<std::string> read_current_directory();

} // namespace casement
