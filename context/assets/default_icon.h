#pragma once

// The icon that every window without an icon of its own carries. It is made
// at build time from the first (32 x 32) image of icons/icon.ico, so the
// window and the executable's icon group show the same pixels.

#include <cstdint>
#include <span>

namespace casement {

struct Icon {
    uint32_t width;
    uint32_t height;
    std::span<uint8_t const> rgba; // width * height * 4 bytes, rows top to bottom
};

Icon default_window_icon();

} // namespace casement
