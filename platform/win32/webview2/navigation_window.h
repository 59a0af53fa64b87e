#pragma once

#include "platform/win32/webview2/webview2_sdk.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace casement::platform {

// From the start of a top-level navigation until its new document commits
// (ContentLoading), the engine runs a script it is asked to run in that new
// document, not in the one still shown. Scripts the shell hands over in
// that window are meant for the document shown: they are held, dropped
// when the next document commits, and run once the navigation ends without
// one (it became a download, or was cancelled).
class NavigationWindow {
public:
    static constexpr size_t kMaxHeldScripts = 16384;
    static constexpr size_t kMaxHeldBytes = 64 * 1024 * 1024;

    void started(UINT64 navigation);
    // The navigation's document replaced the one shown: what was held for
    // that one is dropped.
    void committed(UINT64 navigation);
    // The navigation ended. Returns the held scripts to run now, once no
    // navigation is on its way any more.
    std::vector<std::wstring> completed(UINT64 navigation);

    bool open() const { return !m_navigations.empty(); }
    // Keeps `script` for the document shown now. Beyond the bounds (only a
    // navigation that never ends while the page keeps calling reaches them)
    // it is dropped.
    void hold(std::wstring script);
    void clear();

private:
    std::vector<UINT64> m_navigations;
    std::deque<std::wstring> m_held;
    size_t m_held_bytes { 0 };
};

} // namespace casement::platform
