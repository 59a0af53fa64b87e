#pragma once

// Who made a page call: the window and web view it came from and the page
// in which answers and events are evaluated.

#include "base/url.h"
#include "bridge/dispatch/page_script_sink.h"

#include <memory>
#include <optional>
#include <string>

namespace casement {

struct CallerContext {
    std::string window_label;
    std::string web_view_label;
    // Null when the shell has no page to evaluate scripts in.
    std::shared_ptr<PageScriptSink> page;
    // False once the web view that the transport is bound to has gone.
    bool web_view_exists { true };
    // The address of the web view's top-level document at the time of the
    // call. When given, only calls from that document's origin are served:
    // answers, listeners and channels act on the top-level document, so a
    // frame of another origin (or a frame whose top page is a stranger's)
    // must not be granted anything.
    std::optional<Url> top_document_address;
};

} // namespace casement
