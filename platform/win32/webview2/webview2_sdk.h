#pragma once

// Microsoft's WebView2 SDK header, the only place that includes it. No
// WebView2 type leaves platform/win32/.

#include <windows.h>

#include <objidl.h>

#include <WebView2.h>
#include <wrl/client.h>

namespace casement::platform {

using Microsoft::WRL::ComPtr;

} // namespace casement::platform
