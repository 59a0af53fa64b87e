#include "base/verbatim_prefix.h"

#include "base/ascii.h"
#include "base/windows_device_name.h"

#include <array>

namespace casement {

namespace {

constexpr std::string_view kVerbatimPrefix = "\\\\?\\";
// The longest path the ordinary Windows path functions accept, less the NUL.
constexpr size_t kLongestOrdinaryPath = 259;

bool is_ordinary_component(std::string_view component)
{
    return !component.empty() && component != "." && component != ".." && component.back() != '.' && component.back() != ' '
        && !is_windows_device_name(component);
}

bool is_ordinary_drive_path(std::string_view path)
{
    // "C:" alone would mean the current directory of drive C.
    if (path.size() < 3 || !is_ascii_alpha(path[0]) || path[1] != ':' || path[2] != '\\' || path.size() > kLongestOrdinaryPath)
        return false;
    if (path.find('/') != std::string_view::npos)
        return false;
    auto rest = path.substr(3);
    if (rest.empty())
        return true;
    for (;;) {
        auto end = rest.find('\\');
        if (!is_ordinary_component(rest.substr(0, end)))
            return false;
        // A single trailing separator is ordinary too.
        if (end == std::string_view::npos || end + 1 == rest.size())
            return true;
        rest.remove_prefix(end + 1);
    }
}

} // namespace

std::string_view without_verbatim_drive_prefix(std::string_view path)
{
    if (!path.starts_with(kVerbatimPrefix))
        return path;
    auto rest = path.substr(kVerbatimPrefix.size());
    return is_ordinary_drive_path(rest) ? rest : path;
}

} // namespace casement
