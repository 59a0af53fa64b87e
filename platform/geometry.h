#pragma once

// Positions, sizes and monitors in physical pixels, as the platform reports them.

#include <cstdint>
#include <optional>
#include <string>

namespace casement::platform {

struct Position {
    double x { 0 };
    double y { 0 };
};

struct Size {
    double width { 0 };
    double height { 0 };
};

struct Monitor {
    std::optional<std::string> name;
    Size size;
    Position position;
    Position work_area_position;
    Size work_area_size;
    double scale_factor { 1 };
};

enum class WindowFlag {
    Fullscreen,
    Minimized,
    Maximized,
    Focused,
    Decorated,
    Resizable,
    Maximizable,
    Minimizable,
    Closable,
    Visible,
    Enabled,
    AlwaysOnTop
};

enum class Theme { Light, Dark };

} // namespace casement::platform
