#pragma once

#include <windows.h>

namespace casement::platform {

// The WebView2 loader (WebView2Loader.dll), loaded once from the
// executable's folder, never from the current directory; null when it is
// missing. It stays loaded for the life of the process.
HMODULE web_view_loader();

// Asks the WebView2 loader (WebView2Loader.dll, beside the executable) for the version of an installed runtime, with no
// runtime folder of our own, so the loader's standard environment variables
// (WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, the release channel ones) decide.
// A missing loader, a missing entry point or a failing call all mean that no
// runtime can be used.
bool web_view_runtime_installed();

} // namespace casement::platform
