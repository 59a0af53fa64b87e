#include "x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace casement::e2e {

namespace {

std::optional<unsigned long> cardinal_property(Display* display, Window window, char const* name)
{
    Atom property = XInternAtom(display, name, False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::optional<unsigned long> value;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success
        && data && count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

std::vector<unsigned long> cardinal_list(Display* display, Window window, char const* name)
{
    Atom property = XInternAtom(display, name, False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success
        && data && format == 32) {
        auto* longs = reinterpret_cast<unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

std::string utf8_property(Display* display, Window window, char const* name)
{
    Atom property = XInternAtom(display, name, False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) == Success && data)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

} // namespace

namespace {

// A busy X server may refuse a connection for a moment (two tests start
// programs at once); a test is skipped only when there is no display at all.
Display* open_display()
{
    if (!std::getenv("DISPLAY"))
        return nullptr;
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

} // namespace

X11Display::X11Display()
    : m_display(open_display())
{
    // Windows of other processes come and go while we look at them; Xlib's
    // default handler would end the test run on the first BadWindow.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

X11Display::~X11Display()
{
    if (m_display)
        XCloseDisplay(m_display);
}

std::optional<WindowFacts> X11Display::facts(unsigned long id)
{
    Display* display = m_display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, id, &attributes))
        return std::nullopt;
    WindowFacts facts;
    facts.id = id;
    facts.width = attributes.width;
    facts.height = attributes.height;
    facts.mapped = attributes.map_state == IsViewable;
    facts.title = utf8_property(display, id, "_NET_WM_NAME");
    XSizeHints hints;
    long supplied = 0;
    if (XGetWMNormalHints(display, id, &hints, &supplied) && (hints.flags & PMinSize)) {
        facts.min_width = hints.min_width;
        facts.min_height = hints.min_height;
    }
    auto icon = cardinal_list(display, id, "_NET_WM_ICON");
    if (icon.size() >= 2) {
        facts.has_icon = true;
        facts.icon_width = static_cast<int>(icon[0]);
        facts.icon_height = static_cast<int>(icon[1]);
    }
    return facts;
}

namespace {

// The windows of `pid` at or below `window`; a window manager puts clients
// inside frames of its own.
void windows_of_process(Display* display, Window window, pid_t pid, int depth, std::vector<Window>& found)
{
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        if (cardinal_property(display, children[i], "_NET_WM_PID") == static_cast<unsigned long>(pid))
            found.push_back(children[i]);
        else if (depth > 0)
            windows_of_process(display, children[i], pid, depth - 1, found);
    }
    if (children)
        XFree(children);
}

} // namespace

std::optional<WindowFacts> X11Display::wait_window(pid_t pid, std::chrono::milliseconds timeout)
{
    Display* display = m_display;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        XSync(display, False);
        std::vector<Window> candidates;
        windows_of_process(display, DefaultRootWindow(display), pid, 2, candidates);
        for (auto window : candidates) {
            auto found = facts(window);
            if (found && found->mapped && !found->title.empty())
                return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

std::optional<WindowFacts> X11Display::wait_window_titled(pid_t pid, std::string const& title, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        XSync(m_display, False);
        std::vector<Window> candidates;
        windows_of_process(m_display, DefaultRootWindow(m_display), pid, 2, candidates);
        for (auto window : candidates) {
            auto found = facts(window);
            if (found && found->mapped && found->title == title)
                return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

void X11Display::request_close(unsigned long window)
{
    Display* display = m_display;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void X11Display::resize(unsigned long window, int width, int height)
{
    Display* display = m_display;
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

} // namespace casement::e2e
