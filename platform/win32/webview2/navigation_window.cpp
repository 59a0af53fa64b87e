#include "platform/win32/webview2/navigation_window.h"

#include <algorithm>

namespace casement::platform {

void NavigationWindow::started(UINT64 navigation)
{
    // Redirects start again under the same id.
    if (std::find(m_navigations.begin(), m_navigations.end(), navigation) == m_navigations.end())
        m_navigations.push_back(navigation);
}

void NavigationWindow::committed(UINT64 navigation)
{
    std::erase(m_navigations, navigation);
    m_held.clear();
    m_held_bytes = 0;
}

std::vector<std::wstring> NavigationWindow::completed(UINT64 navigation)
{
    std::erase(m_navigations, navigation);
    if (open())
        return {};
    std::vector<std::wstring> ready(std::make_move_iterator(m_held.begin()), std::make_move_iterator(m_held.end()));
    m_held.clear();
    m_held_bytes = 0;
    return ready;
}

void NavigationWindow::hold(std::wstring script)
{
    size_t bytes = script.size() * sizeof(wchar_t);
    if (m_held.size() >= kMaxHeldScripts || m_held_bytes + bytes > kMaxHeldBytes)
        return;
    m_held_bytes += bytes;
    m_held.push_back(std::move(script));
}

void NavigationWindow::clear()
{
    m_navigations.clear();
    m_held.clear();
    m_held_bytes = 0;
}

} // namespace casement::platform
