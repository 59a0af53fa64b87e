#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <vector>

namespace casement::platform {

// From the start of a top-level navigation until its new document commits,
// a web engine runs a script it is asked to run in that new document, not in
// the one still shown (WebView2 until ContentLoading, WebKitGTK until
// WEBKIT_LOAD_COMMITTED). Scripts the shell hands over in that window are
// meant for the document shown: they are held, dropped when the next
// document commits, and run once the navigation ends without one (it became
// a download, failed, or was cancelled). `Script` is the engine's string
// type; its bytes are what the bounds count.
template<typename Script> class NavigationScriptWindow {
public:
    static constexpr size_t kMaxHeldScripts = 16384;
    static constexpr size_t kMaxHeldBytes = 64 * 1024 * 1024;

    // A navigation started. Redirects start again under the same id.
    void started(uint64_t navigation)
    {
        if (std::find(m_navigations.begin(), m_navigations.end(), navigation) == m_navigations.end())
            m_navigations.push_back(navigation);
    }
    // The navigation's document replaced the one shown: what was held for
    // that one is dropped.
    void committed(uint64_t navigation)
    {
        std::erase(m_navigations, navigation);
        drop_held();
    }
    // The navigation ended. Returns the held scripts to run now, once no
    // navigation is on its way any more.
    std::vector<Script> completed(uint64_t navigation)
    {
        std::erase(m_navigations, navigation);
        if (open())
            return {};
        std::vector<Script> ready(std::make_move_iterator(m_held.begin()), std::make_move_iterator(m_held.end()));
        drop_held();
        return ready;
    }

    bool open() const { return !m_navigations.empty(); }
    // Keeps `script` for the document shown now. Beyond the bounds (only a
    // navigation that never ends while the page keeps calling reaches them)
    // it is dropped.
    void hold(Script script)
    {
        size_t bytes = script.size() * sizeof(typename Script::value_type);
        if (m_held.size() >= kMaxHeldScripts || m_held_bytes + bytes > kMaxHeldBytes)
            return;
        m_held_bytes += bytes;
        m_held.push_back(std::move(script));
    }
    void clear()
    {
        m_navigations.clear();
        drop_held();
    }

    size_t held_count() const { return m_held.size(); }
    size_t held_bytes() const { return m_held_bytes; }

private:
    void drop_held()
    {
        m_held.clear();
        m_held_bytes = 0;
    }

    std::vector<uint64_t> m_navigations;
    std::deque<Script> m_held;
    size_t m_held_bytes { 0 };
};

} // namespace casement::platform
