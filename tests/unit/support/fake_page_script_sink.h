#pragma once

// A page that records the scripts queued for it, for tests of the bridge.

#include "bridge/dispatch/page_script_sink.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace casement::testing {

class FakePageScriptSink final : public PageScriptSink {
public:
    explicit FakePageScriptSink(std::string label = "main")
        : m_label(std::move(label))
    {
    }

    bool evaluate_script(std::string script) override
    {
        if (!m_accepting || m_queue_full)
            return false;
        return take(std::move(script));
    }
    bool evaluate_failure_script(std::string script) override
    {
        if (!m_accepting)
            return false;
        return take(std::move(script));
    }
    std::string const& web_view_label() const override { return m_label; }

    // Makes evaluate_script fail as it does once the web view is gone.
    void stop_accepting() { m_accepting = false; }
    // Leaves room only for failure answers, as a full queue does.
    void fill_queue() { m_queue_full = true; }

    std::vector<std::string> scripts() const
    {
        std::lock_guard lock(m_lock);
        return m_scripts;
    }

private:
    bool take(std::string script)
    {
        std::lock_guard lock(m_lock);
        m_scripts.push_back(std::move(script));
        return true;
    }

    std::string m_label;
    std::atomic<bool> m_accepting { true };
    std::atomic<bool> m_queue_full { false };
    mutable std::mutex m_lock;
    std::vector<std::string> m_scripts;
};

} // namespace casement::testing
