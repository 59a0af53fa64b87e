#pragma once

#include "platform/geometry.h"

namespace casement::platform {

// The user's app theme (Settings, Colours): dark when "AppsUseLightTheme"
// is 0, light otherwise and where the setting does not exist.
Theme system_theme();

} // namespace casement::platform
