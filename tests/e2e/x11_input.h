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

// Presses and releases the key with the X keysym name `key` ("Down", "Return").
void press_key(X11Display&, std::string const& key);

} // namespace casement::e2e
