#pragma once

// One document of a window's web view, or of one of its frames, as the
// bridge sees it. Scripts may be queued from any thread; they are evaluated
// on the main thread if the window still exists and still shows the same
// top-level document by then, so that an answer or event meant for one
// document never runs in the next (a frame's script runs only while the
// frame still shows the document the token names:
// platform::Window::evaluate_script_in_frame). Every sink of a web view, its
// frames' included, draws on one budget of queued bytes; a script gives its
// bytes back once it has been handed to the window, or dropped.
//
// Everything queued for one sink until the main loop gets to it goes to the
// web view as one script, in the order queued: ten thousand answers or
// events cost one evaluation instead of ten thousand. Each queued script
// runs in a block of its own that catches what it throws, so one failing
// handler leaves the scripts after it to run as they would have alone.

#include "base/byte_budget.h"
#include "bridge/dispatch/page_script_sink.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace casement {

class WindowScriptSink final : public PageScriptSink {
public:
    // `current_document` counts the documents the web view has shown; this
    // sink belongs to the one it counts now. `queued_bytes` is the budget
    // (kMaxQueuedScriptBytesPerWebView) that every sink of the web view
    // shares. `frame` names a frame's document (platform::kTopDocument: the
    // top-level document itself).
    WindowScriptSink(platform::Backend&, std::string label, std::shared_ptr<std::atomic<uint64_t> const> current_document,
        std::shared_ptr<ByteBudgets> queued_bytes, uint64_t frame = platform::kTopDocument);

    bool evaluate_script(std::string script) override { return queue(std::move(script), 0); }
    bool evaluate_failure_script(std::string script) override { return queue(std::move(script), kFailureScriptReserveBytes); }
    std::string const& web_view_label() const override { return m_label; }

private:
    // The scripts waiting for the main loop, shared with the task that hands
    // them over.
    struct Pending {
        std::mutex lock;
        std::vector<std::string> scripts;
        std::vector<ByteCharge> charges;
        bool handover_posted { false };
    };

    // False when the budget, with `beyond_limit` more, has no room.
    bool queue(std::string script, size_t beyond_limit);

    platform::Backend& m_backend;
    std::string m_label;
    std::shared_ptr<std::atomic<uint64_t> const> m_current_document;
    uint64_t m_document;
    std::shared_ptr<ByteBudgets> m_queued_bytes;
    uint64_t m_frame;
    std::shared_ptr<Pending> m_pending { std::make_shared<Pending>() };
};

// The scripts as one, each in a block that catches what it throws.
std::string joined_page_scripts(std::vector<std::string> const& scripts);

} // namespace casement
