#pragma once

#include "platform/navigation_window.h"

#include <string>

namespace casement::platform {

// WebView2 runs scripts given as UTF-16 text; its navigation ids are the
// engine's NavigationId values.
using NavigationWindow = NavigationScriptWindow<std::wstring>;

} // namespace casement::platform
