#pragma once

// One document of one frame of a window's web view, as the bridge sees it:
// answers and events for a call the frame posted go to that document alone.
// Scripts may be queued from any thread; they are evaluated on the main
// thread if the window still shows the same top-level document by then, and
// the web view runs them only while the frame still shows the document the
// token names (platform::Window::evaluate_script_in_frame).

#include "bridge/dispatch/page_script_sink.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace casement {

class FrameScriptSink final : public PageScriptSink {
public:
    FrameScriptSink(
        platform::Backend& backend, std::string label, uint64_t frame, std::shared_ptr<std::atomic<uint64_t> const> current_document)
        : m_backend(backend)
        , m_label(std::move(label))
        , m_frame(frame)
        , m_current_document(std::move(current_document))
        , m_document(m_current_document->load())
    {
    }

    bool evaluate_script(std::string script) override
    {
        m_backend.post_to_main([&backend = m_backend, label = m_label, frame = m_frame, current = m_current_document, document = m_document,
                                   script = std::move(script)] {
            if (current->load() != document)
                return;
            if (auto* window = backend.find_window(label))
                window->evaluate_script_in_frame(frame, script);
        });
        return true;
    }
    std::string const& webview_label() const override { return m_label; }

private:
    platform::Backend& m_backend;
    std::string m_label;
    uint64_t m_frame;
    std::shared_ptr<std::atomic<uint64_t> const> m_current_document;
    uint64_t m_document;
};

} // namespace casement
