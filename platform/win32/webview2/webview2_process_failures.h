#pragma once

#include "platform/engine_failure.h"
#include "platform/win32/webview2/com_handler.h"
#include "platform/win32/webview2/webview2_sdk.h"

#include <optional>

namespace casement::platform {

using ProcessFailed = ComHandler<ICoreWebView2ProcessFailedEventHandler, IID_ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
    ICoreWebView2ProcessFailedEventArgs*>;

// What a ProcessFailed event means for the window: the page's render
// process exited (PageProcessGone) or stopped answering (PageUnresponsive),
// the browser process exited and the web view with it (BrowserProcessGone),
// or another process exited that the engine replaces by itself
// (OtherProcessGone). The reason names the process, the engine's reason,
// the exit code and the engine's own description of the process (such as
// "Audio Service"); never anything of the page (the frames' names and
// addresses are not read). Nothing when the arguments cannot be read.
std::optional<EngineFailure> read_process_failure(ICoreWebView2ProcessFailedEventArgs*);

} // namespace casement::platform
