#include "bridge/modules/image/image.h"

#include <limits>
#include <string>

namespace casement {

std::optional<uint64_t> rgba_byte_count(uint32_t width, uint32_t height)
{
    // Two 32-bit factors always fit in 64 bits; the factor 4 may not.
    uint64_t pixels = uint64_t { width } * uint64_t { height };
    if (pixels > std::numeric_limits<uint64_t>::max() / 4)
        return std::nullopt;
    return pixels * 4;
}

ErrorOr<std::shared_ptr<Image>> Image::create(Pixels rgba, uint32_t width, uint32_t height, ByteCharge charge)
{
    auto expected = rgba_byte_count(width, height);
    auto dimensions = std::to_string(width) + "x" + std::to_string(height);
    if (!expected)
        return Error::invalid_input("a " + dimensions + " image is too large");
    if (rgba.size() != *expected) {
        return Error::invalid_input("a " + dimensions + " image needs " + std::to_string(*expected) + " RGBA bytes, but "
            + std::to_string(rgba.size()) + " were given");
    }
    struct ChargedPixels {
        Pixels pixels;
        ByteCharge charge;
    };
    auto charged = std::make_shared<ChargedPixels const>(ChargedPixels { std::move(rgba), std::move(charge) });
    auto pixels = std::shared_ptr<Pixels const>(charged, &charged->pixels);
    return std::shared_ptr<Image>(new Image(std::move(pixels), width, height));
}

} // namespace casement
