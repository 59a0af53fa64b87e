#pragma once

// The page of one web view as the bridge sees it: somewhere to queue scripts.
// The scripts queued for one web view and not yet handed to it may hold at
// most kMaxQueuedScriptBytesPerWebView bytes; a script beyond that is
// refused like one for a web view that is gone.

#include <cstddef>
#include <string>

namespace casement {

inline constexpr size_t kMaxQueuedScriptBytesPerWebView = size_t { 32 } << 20;
// What a call's failure answer may queue beyond that limit, so that a call
// whose answer found no room still settles.
inline constexpr size_t kFailureScriptReserveBytes = size_t { 1 } << 20;

class PageScriptSink {
public:
    virtual ~PageScriptSink() = default;
    // Queues `script` for evaluation in the page on the main thread. Callable
    // from any thread; returns false when the web view is gone or its queue
    // has no room for the script.
    virtual bool evaluate_script(std::string script) = 0;
    // Queues a call's failure answer, which may also take the reserve of
    // kFailureScriptReserveBytes.
    virtual bool evaluate_failure_script(std::string script) { return evaluate_script(std::move(script)); }
    // Identifies the web view for the life of the run (its label).
    virtual std::string const& web_view_label() const = 0;
};

} // namespace casement
