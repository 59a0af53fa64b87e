#pragma once

// A user's hands on the X server: pointer clicks and key presses made with
// the XTEST extension, so the program sees them as real input events.

#include "x11_window.h"

#include <optional>
#include <string>
#include <vector>

namespace casement::e2e {

struct ScreenPoint {
    int x { 0 };
    int y { 0 };
};

// Where the top-left corner of `window`'s client area is on the screen.
std::optional<ScreenPoint> client_origin(X11Display&, unsigned long window);

// Moves the pointer to `at` and clicks `button` `count` times in quick
// succession (a double click for 2), holding the keys named in `held`
// (X keysym names such as "Control_L").
void click(X11Display&, ScreenPoint at, unsigned button = 1, int count = 1, std::vector<std::string> const& held = {});

// Presses the keys with these X keysym names ("Control_L", "k", "Return")
// in order, then releases them in reverse: one key, or a chord.
void press_keys(X11Display&, std::vector<std::string> const& chord);

} // namespace casement::e2e
