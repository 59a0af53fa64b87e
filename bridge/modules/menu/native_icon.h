#pragma once

// The names of the platform icons a menu item may show instead of an image
// (the page's NativeIcon values). Each backend maps them to its own icons.

#include <string_view>

namespace casement {

bool is_native_icon_name(std::string_view);

} // namespace casement
