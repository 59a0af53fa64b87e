#pragma once

// One document of one frame of a window's web view, as the bridge sees it:
// answers and events for a call the frame posted go to that document alone.
// Scripts may be queued from any thread; they are evaluated on the main
// thread if the window still shows the same top-level document by then, and
// the web view runs them only while the frame still shows the document the
// token names (platform::Window::evaluate_script_in_frame).

#include "base/byte_budget.h"
#include "bridge/dispatch/page_script_sink.h"
#include "platform/platform.h"
#include "shell/queued_page_script.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace casement {

class FrameScriptSink final : public PageScriptSink {
public:
    // `queued_bytes` is the budget that every sink of the web view shares,
    // its frames' included.
    FrameScriptSink(platform::Backend& backend, std::string label, uint64_t frame,
        std::shared_ptr<std::atomic<uint64_t> const> current_document, std::shared_ptr<ByteBudgets> queued_bytes)
        : m_backend(backend)
        , m_label(std::move(label))
        , m_frame(frame)
        , m_current_document(std::move(current_document))
        , m_document(m_current_document->load())
        , m_queued_bytes(std::move(queued_bytes))
    {
    }

    bool evaluate_script(std::string script) override { return queue(std::move(script), 0); }
    bool evaluate_failure_script(std::string script) override { return queue(std::move(script), kFailureScriptReserveBytes); }
    std::string const& webview_label() const override { return m_label; }

private:
    bool queue(std::string script, size_t beyond_limit)
    {
        return queue_page_script({ m_backend, m_label, m_current_document, m_document, *m_queued_bytes }, std::move(script), beyond_limit,
            [frame = m_frame](platform::Window& window, std::string const& script) { window.evaluate_script_in_frame(frame, script); });
    }

    platform::Backend& m_backend;
    std::string m_label;
    uint64_t m_frame;
    std::shared_ptr<std::atomic<uint64_t> const> m_current_document;
    uint64_t m_document;
    std::shared_ptr<ByteBudgets> m_queued_bytes;
};

} // namespace casement
