#include "base/current_directory.h"

#include <filesystem>
#include <system_error>

namespace casement {

ErrorOr<std::string> read_current_directory()
{
    std::error_code error;
    auto directory = std::filesystem::current_path(error);
    if (error)
        return Error::invalid_input(error.message());
    // UTF-8 on every host (on Windows the native form is UTF-16).
    auto text = directory.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace casement
