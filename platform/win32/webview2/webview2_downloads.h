#pragma once

// What happens to a response that the web view does not show but downloads
// (a "Content-Disposition: attachment" answer, a link with a download
// attribute), from any frame.

#include "platform/win32/webview2/webview2_sdk.h"

namespace casement::platform {

// Saves the download into the user's Downloads folder under a safe name of
// its own, without asking and without replacing any file; cancels it when
// the user has no Downloads folder. The engine's own download list still
// tells the user what was saved where.
HRESULT take_download(ICoreWebView2DownloadStartingEventArgs*);

} // namespace casement::platform
