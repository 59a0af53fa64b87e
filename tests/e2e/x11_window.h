#pragma once

// Looks at a program's top-level window through the X server, as a window
// manager would, and asks it to close.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

// Xlib's Display, without Xlib's header.
typedef struct _XDisplay Display;

namespace casement::e2e {

struct WindowFacts {
    unsigned long id { 0 };
    std::string title;
    int width { 0 };
    int height { 0 };
    std::optional<int> min_width, min_height;
    bool has_icon { false };
    int icon_width { 0 };
    int icon_height { 0 };
    bool mapped { false };
};

class X11Display {
public:
    X11Display();
    ~X11Display();
    bool is_open() const { return m_display != nullptr; }
    // The Xlib Display, for the input helpers.
    Display* native() const { return m_display; }

    // The mapped top-level window of process `pid`, waiting at most `timeout`.
    std::optional<WindowFacts> wait_window(pid_t pid, std::chrono::milliseconds timeout);
    // The mapped top-level window of process `pid` with this title (one of
    // several, such as a dialog), waiting at most `timeout`.
    std::optional<WindowFacts> wait_window_titled(pid_t pid, std::string const& title, std::chrono::milliseconds timeout);
    std::optional<WindowFacts> facts(unsigned long window);
    // Sends WM_DELETE_WINDOW, as a window manager does for the close button.
    void request_close(unsigned long window);
    // Resizes the window as a user dragging its border would.
    void resize(unsigned long window, int width, int height);

private:
    Display* m_display { nullptr };
};

} // namespace casement::e2e
