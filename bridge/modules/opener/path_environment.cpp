#include "bridge/modules/opener/path_environment.h"

#include "base/current_directory.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace casement {

namespace {

// The native form of UTF-8 text (UTF-16 on Windows). The conversion throws
// on text it cannot convert; that is an answer here, not an exception.
std::optional<std::filesystem::path> native_path(std::string const& text)
{
    // A NUL would cut the text short on its way to the system.
    if (text.find('\0') != std::string::npos)
        return {};
    try {
        return std::filesystem::path(std::u8string(text.begin(), text.end()));
    } catch (...) {
        return {};
    }
}

std::string utf8_text(std::filesystem::path const& path)
{
    try {
        auto text = path.u8string();
        return std::string(text.begin(), text.end());
    } catch (...) {
        return {};
    }
}

} // namespace

ErrorOr<std::string> absolute_path(std::string_view path, PathEnvironment const& environment)
{
    if (environment.rules.is_absolute(path))
        return environment.rules.normalize(path);
    std::string const paths[] = { std::string(path) };
    return environment.rules.resolve(paths, environment.current_directory);
}

PathEnvironment PathEnvironment::host()
{
    PathEnvironment environment;
    environment.current_directory = read_current_directory;
    environment.exists = [](std::string const& text) {
        auto path = native_path(text);
        std::error_code error;
        return path && std::filesystem::exists(*path, error) && !error;
    };
    environment.canonical = [](std::string const& text) -> std::optional<std::string> {
        auto path = native_path(text);
        if (!path)
            return {};
        std::error_code error;
        auto resolved = std::filesystem::canonical(*path, error);
        if (error)
            return {};
        auto resolved_text = utf8_text(resolved);
        if (resolved_text.empty())
            return {};
        return resolved_text;
    };
    return environment;
}

} // namespace casement
