#include "x11_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <chrono>
#include <thread>

namespace casement::e2e {

namespace {

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void key_event(Display* display, std::string const& name, bool down)
{
    KeySym symbol = XStringToKeysym(name.c_str());
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (code != 0)
        XTestFakeKeyEvent(display, code, down, CurrentTime);
    XSync(display, False);
}

} // namespace

std::optional<ScreenPoint> client_origin(X11Display& x11, unsigned long window)
{
    Display* display = x11.native();
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return ScreenPoint { x, y };
}

void click(X11Display& x11, ScreenPoint at, unsigned button, int count, std::vector<std::string> const& held)
{
    Display* display = x11.native();
    XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
    XSync(display, False);
    // The page sees the pointer arrive before the press, as with a real mouse.
    pause(100);
    for (auto const& key : held)
        key_event(display, key, true);
    for (int i = 0; i < count; ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XSync(display, False);
        pause(20);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
        pause(40);
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        key_event(display, *it, false);
}

void press_keys(X11Display& x11, std::vector<std::string> const& chord)
{
    Display* display = x11.native();
    for (auto const& key : chord)
        key_event(display, key, true);
    pause(20);
    for (auto it = chord.rbegin(); it != chord.rend(); ++it)
        key_event(display, *it, false);
}

} // namespace casement::e2e
