#include "platform/core/size_limits.h"

namespace casement::platform {

namespace {

std::optional<double> logical(std::optional<double> pixels, double scale)
{
    return pixels ? std::optional(*pixels / scale) : std::nullopt;
}

} // namespace

SizeConstraints logical_size_limits(SizeConstraints const& physical, double scale)
{
    return { logical(physical.min_width, scale), logical(physical.min_height, scale), logical(physical.max_width, scale),
        logical(physical.max_height, scale) };
}

SizeConstraints with_minimum_size(SizeConstraints limits, std::optional<Size> physical, double scale)
{
    limits.min_width = physical ? std::optional(physical->width / scale) : std::nullopt;
    limits.min_height = physical ? std::optional(physical->height / scale) : std::nullopt;
    return limits;
}

SizeConstraints with_maximum_size(SizeConstraints limits, std::optional<Size> physical, double scale)
{
    limits.max_width = physical ? std::optional(physical->width / scale) : std::nullopt;
    limits.max_height = physical ? std::optional(physical->height / scale) : std::nullopt;
    return limits;
}

} // namespace casement::platform
