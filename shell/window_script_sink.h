#pragma once

// The page of one window as the bridge sees it. Scripts may be queued from
// any thread; they are evaluated on the main thread if the window still
// exists by then.

#include "bridge/dispatch/page_script_sink.h"
#include "platform/platform.h"

namespace casement {

class WindowScriptSink final : public PageScriptSink {
public:
    WindowScriptSink(platform::Backend& backend, std::string label)
        : m_backend(backend)
        , m_label(std::move(label))
    {
    }

    bool evaluate_script(std::string script) override
    {
        m_backend.post_to_main([&backend = m_backend, label = m_label, script = std::move(script)] {
            if (auto* window = backend.find_window(label))
                window->evaluate_script(script);
        });
        return true;
    }
    std::string const& webview_label() const override { return m_label; }

private:
    platform::Backend& m_backend;
    std::string m_label;
};

} // namespace casement
