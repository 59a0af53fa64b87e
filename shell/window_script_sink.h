#pragma once

// One document of one window's web view as the bridge sees it. Scripts may
// be queued from any thread; they are evaluated on the main thread if the
// window still exists and still shows the same document by then, so that
// an answer or event meant for one document never runs in the next. Every
// sink of a web view draws on one budget of queued bytes; a script gives its
// bytes back once it has been handed to the window, or dropped.

#include "base/byte_budget.h"
#include "bridge/dispatch/page_script_sink.h"
#include "platform/platform.h"
#include "shell/queued_page_script.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace casement {

class WindowScriptSink final : public PageScriptSink {
public:
    // `current_document` counts the documents the web view has shown; this
    // sink belongs to the one it counts now.
    // `queued_bytes` is the budget (kMaxQueuedScriptBytesPerWebview) that
    // every sink of the web view shares.
    WindowScriptSink(platform::Backend& backend, std::string label, std::shared_ptr<std::atomic<uint64_t> const> current_document,
        std::shared_ptr<ByteBudgets> queued_bytes)
        : m_backend(backend)
        , m_label(std::move(label))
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
            [](platform::Window& window, std::string const& script) { window.evaluate_script(script); });
    }

    platform::Backend& m_backend;
    std::string m_label;
    std::shared_ptr<std::atomic<uint64_t> const> m_current_document;
    uint64_t m_document;
    std::shared_ptr<ByteBudgets> m_queued_bytes;
};

} // namespace casement
