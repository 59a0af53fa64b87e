#pragma once

// The page of one web view as the bridge sees it: somewhere to queue scripts.

#include <string>

namespace casement {

class PageScriptSink {
public:
    virtual ~PageScriptSink() = default;
    // Queues `script` for evaluation in the page on the main thread. Callable
    // from any thread; returns false when the web view is gone.
    virtual bool evaluate_script(std::string script) = 0;
    // Identifies the web view for the life of the run (its label).
    virtual std::string const& webview_label() const = 0;
};

} // namespace casement
