#pragma once

// The key under which an embedded asset is stored and looked up.

#include <string>
#include <string_view>

namespace casement {

// Builds the lookup key for a path text: "/" and "\" both separate parts, a
// root is put in front when the text has none, empty parts vanish, and "."
// and ".." stay in the key unresolved. The key never ends in "/" unless it is
// "/" itself. So "index.html", "/index.html" and "\index.html" all give
// "/index.html".
std::string asset_key_from_path(std::string_view path);

} // namespace casement
