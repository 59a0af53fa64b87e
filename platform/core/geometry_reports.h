#pragma once

// A window's size and position as last reported to the shell: toolkits
// announce geometry more often than it changes, and only real changes are
// reported, a resize apart from a move.

#include "platform/platform.h"

#include <vector>

namespace casement::platform {

class GeometryReports {
public:
    // Takes the current geometry as reported already.
    void reported(Size, Position);
    // What changed since the last report (Resized, then Moved), now reported.
    std::vector<WindowEvent> changes(Size, Position);

private:
    Size m_size {};
    Position m_position {};
};

} // namespace casement::platform
