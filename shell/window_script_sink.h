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

#include "base/byte_budget.h"
#include "bridge/dispatch/page_script_sink.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace casement {

class WindowScriptSink final : public PageScriptSink {
public:
    // `current_document` counts the documents the web view has shown; this
    // sink belongs to the one it counts now. `queued_bytes` is the budget
    // (kMaxQueuedScriptBytesPerWebView) that every sink of the web view
    // shares. `frame` names a frame's document (platform::kTopDocument: the
    // top-level document itself).
    WindowScriptSink(platform::Backend& backend, std::string label, std::shared_ptr<std::atomic<uint64_t> const> current_document,
        std::shared_ptr<ByteBudgets> queued_bytes, uint64_t frame = platform::kTopDocument)
        : m_backend(backend)
        , m_label(std::move(label))
        , m_current_document(std::move(current_document))
        , m_document(m_current_document->load())
        , m_queued_bytes(std::move(queued_bytes))
        , m_frame(frame)
    {
    }

    bool evaluate_script(std::string script) override { return queue(std::move(script), 0); }
    bool evaluate_failure_script(std::string script) override { return queue(std::move(script), kFailureScriptReserveBytes); }
    std::string const& web_view_label() const override { return m_label; }

private:
    // False when the budget, with `beyond_limit` more, has no room.
    bool queue(std::string script, size_t beyond_limit)
    {
        auto charge = m_queued_bytes->charge(m_label, script.size(), beyond_limit);
        if (!charge)
            return false;
        m_backend.post_to_main([&backend = m_backend, label = m_label, current = m_current_document, document = m_document, frame = m_frame,
                                   script = std::move(script), charge = std::make_shared<ByteCharge>(std::move(*charge))] {
            if (current->load() != document)
                return;
            auto* window = backend.find_window(label);
            if (!window)
                return;
            if (frame == platform::kTopDocument)
                window->evaluate_script(script);
            else
                window->evaluate_script_in_frame(frame, script);
        });
        return true;
    }

    platform::Backend& m_backend;
    std::string m_label;
    std::shared_ptr<std::atomic<uint64_t> const> m_current_document;
    uint64_t m_document;
    std::shared_ptr<ByteBudgets> m_queued_bytes;
    uint64_t m_frame;
};

} // namespace casement
