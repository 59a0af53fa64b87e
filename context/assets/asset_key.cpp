#include "context/assets/asset_key.h"

namespace casement {

std::string asset_key_from_path(std::string_view path)
{
    std::string key = "/";
    size_t part_start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        bool at_separator = i == path.size() || path[i] == '/' || path[i] == '\\';
        if (!at_separator)
            continue;
        if (i > part_start) {
            key.append(path.substr(part_start, i - part_start));
            key.push_back('/');
        }
        part_start = i + 1;
    }
    if (key.size() > 1)
        key.pop_back();
    return key;
}

} // namespace casement
