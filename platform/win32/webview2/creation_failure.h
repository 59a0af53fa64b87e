#pragma once

#include "platform/win32/webview2/webview2_sdk.h"

namespace casement::platform {

class Win32Window;

// The engine's codes for a machine without a usable WebView2 runtime: none
// found, or the version in use was uninstalled.
bool means_runtime_missing(HRESULT);

// Tells the user that the web view of `window` could not be made (the
// runtime dialog when no runtime is there, otherwise an error dialog with
// the engine's code) and ends the program, which then exits with 101. The
// dialog runs its own message loop, so it is shown from the main loop, never
// inside the engine callback that reports the failure; only the first
// failure is shown.
void report_creation_failure(Win32Window&, char const* step, HRESULT);

} // namespace casement::platform
