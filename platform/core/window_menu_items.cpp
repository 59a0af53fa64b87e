#include "platform/core/window_menu_items.h"

#include <algorithm>

namespace casement::platform {

namespace {

bool another_window_visible(Backend& backend, Window const& window)
{
    auto windows = backend.windows();
    return std::any_of(windows.begin(), windows.end(), [&](Window* other) { return other != &window && other->flag(WindowFlag::Visible); });
}

} // namespace

bool perform_window_item(Backend& backend, std::string_view window_label, PredefinedMenuItem item)
{
    if (item == PredefinedMenuItem::Quit) {
        for (auto* window : backend.windows())
            window->apply(change::Close {});
        return true;
    }
    Window* window = backend.find_window(window_label);
    auto apply = [window](WindowChange const& change) {
        if (window)
            window->apply(change);
        return true;
    };
    switch (item) {
    case PredefinedMenuItem::Minimize:
        return apply(change::Minimize {});
    case PredefinedMenuItem::Maximize:
        return apply(window && window->flag(WindowFlag::Maximized) ? WindowChange(change::Unmaximize {}) : change::Maximize {});
    case PredefinedMenuItem::Fullscreen:
        return apply(change::Fullscreen { !window || !window->flag(WindowFlag::Fullscreen) });
    case PredefinedMenuItem::Hide:
        return apply(window && another_window_visible(backend, *window) ? WindowChange(change::Hide {}) : change::Minimize {});
    case PredefinedMenuItem::CloseWindow:
        return apply(change::Close {});
    default:
        return false;
    }
}

} // namespace casement::platform
