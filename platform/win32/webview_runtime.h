#pragma once

namespace casement::platform {

// Asks the WebView2 loader (WebView2Loader.dll, beside the executable) for the version of an installed runtime, with no
// runtime folder of our own, so the loader's standard environment variables
// (WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, the release channel ones) decide.
// A missing loader, a missing entry point or a failing call all mean that no
// runtime can be used.
bool webview_runtime_installed();

} // namespace casement::platform
