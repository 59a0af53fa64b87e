#pragma once

// What both backends keep the same way around their toolkit's event loop:
// the list of open windows, the loop's run with the shell's ready step, the
// end of the loop with the last window, and work deferred to a window until
// the current event is handled. A backend supplies its loop (run_loop,
// quit_loop) and its posting of work (Backend::post_to_main).

#include "platform/platform.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace casement::platform {

template<typename WindowType> class BackendCore : public Backend {
public:
    ErrorOr<void> run(std::function<ErrorOr<void>()> on_ready) final
    {
        post_to_main([this, on_ready = std::move(on_ready)] {
            auto result = on_ready();
            if (result.is_error())
                stop_with_error(result.release_error());
        });
        run_loop();
        if (auto error = std::exchange(m_ready_error, std::nullopt))
            return *error;
        return {};
    }

    // Ends the event loop; run() returns `error`. For failures after start-up
    // that leave the program unusable.
    void stop_with_error(Error error)
    {
        if (!m_ready_error)
            m_ready_error = std::move(error);
        quit_loop();
    }

    Window* find_window(std::string_view label) final
    {
        for (auto const& window : m_open) {
            if (window->label() == label)
                return window.get();
        }
        return nullptr;
    }

    std::vector<Window*> windows() final
    {
        std::vector<Window*> all;
        for (auto const& window : m_open)
            all.push_back(window.get());
        return all;
    }

    // The open window that `matches`, if any.
    template<typename Predicate> WindowType* find_open_window(Predicate matches) const
    {
        for (auto const& window : m_open) {
            if (matches(*window))
                return window.get();
        }
        return nullptr;
    }

    // Runs `work` on `window` once the current event is handled, if the
    // window is still open then.
    void later(WindowType& window, void (*work)(WindowType&))
    {
        post_to_main([this, target = &window, work] {
            if (find_open_window([target](WindowType const& open) { return &open == target; }))
                work(*target);
        });
    }

protected:
    // The toolkit's loop: runs until quit_loop() is called.
    virtual void run_loop() = 0;
    virtual void quit_loop() = 0;

    WindowType& adopt_window(std::unique_ptr<WindowType> window)
    {
        m_open.push_back(std::move(window));
        return *m_open.back();
    }

    // A window whose native window is gone: no longer listed at once, freed
    // once the current event is handled (this runs inside the toolkit's own
    // destruction of it). The loop ends when no window is left.
    void forget_window(WindowType* window)
    {
        auto found = std::find_if(m_open.begin(), m_open.end(), [window](auto const& owned) { return owned.get() == window; });
        if (found == m_open.end())
            return;
        m_closing.push_back(std::move(*found));
        m_open.erase(found);
        post_to_main([this, window] {
            std::erase_if(m_closing, [window](auto const& owned) { return owned.get() == window; });
            if (m_open.empty() && m_closing.empty())
                quit_loop();
        });
    }

    // Frees every window, open or closing; for the backend's destructor,
    // before the toolkit objects the windows use go.
    void destroy_windows()
    {
        // Moved out first: a window's destruction must not find itself listed.
        auto open = std::move(m_open);
        auto closing = std::move(m_closing);
        open.clear();
        closing.clear();
    }

private:
    std::vector<std::unique_ptr<WindowType>> m_open;
    std::vector<std::unique_ptr<WindowType>> m_closing;
    std::optional<Error> m_ready_error;
};

} // namespace casement::platform
