#pragma once

#include "platform/platform.h"

#include <windows.h>

namespace casement::platform {

// A colour icon with alpha from RGBA pixels; null for an empty or
// inconsistent image. The caller destroys it.
HICON icon_from_rgba(RgbaImage const&);
HICON icon_from_rgba(uint32_t width, uint32_t height, std::span<uint8_t const> rgba);

} // namespace casement::platform
