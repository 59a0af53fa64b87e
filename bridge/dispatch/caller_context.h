#pragma once

// Who made a page call: the window and web view it came from and the page
// in which answers and events are evaluated.

#include "bridge/dispatch/page_script_sink.h"

#include <memory>
#include <string>

namespace casement {

struct CallerContext {
    std::string window_label;
    std::string webview_label;
    // Null when the shell has no page to evaluate scripts in.
    std::shared_ptr<PageScriptSink> page;
    // False once the web view that the transport is bound to has gone.
    bool webview_exists { true };
};

} // namespace casement
