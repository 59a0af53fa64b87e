#pragma once

// A window's minimum and maximum inner sizes are kept in logical units, so
// that they hold when the window moves to a monitor of another scale; pages
// give them in physical pixels.

#include "platform/geometry.h"
#include "platform/window_change.h"

#include <optional>

namespace casement::platform {

SizeConstraints logical_size_limits(SizeConstraints const& physical, double scale);
// `limits` with the minimum, or the maximum, replaced by `physical` (none when absent).
SizeConstraints with_minimum_size(SizeConstraints limits, std::optional<Size> physical, double scale);
SizeConstraints with_maximum_size(SizeConstraints limits, std::optional<Size> physical, double scale);

} // namespace casement::platform
