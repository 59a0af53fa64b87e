#pragma once

// The dragging side of the XDND protocol, as a file manager plays it: files
// dragged over a window to a point, then dropped there.

#include "x11_input.h"

#include <chrono>
#include <string>
#include <vector>

namespace casement::e2e {

struct DropOutcome {
    bool accepted { false }; // the target said it would take the drop
    bool finished { false }; // the target reported the drop done
};

// Drags the files at `paths` (absolute) over `target` (a top-level window
// that announces XdndAware) to the screen point `at`, moves once more, and
// drops them. Serves the file list to the target whenever it asks.
DropOutcome drag_files_onto(X11Display&, unsigned long target, ScreenPoint at, std::vector<std::string> const& paths,
    std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace casement::e2e
