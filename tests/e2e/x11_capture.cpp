#include "x11_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <bit>
#include <fstream>

namespace casement::e2e {

namespace {

// One colour channel of a TrueColor pixel, scaled to 8 bits.
uint8_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    auto shift = std::countr_zero(mask);
    auto bits = std::popcount(mask);
    auto value = (pixel & mask) >> shift;
    if (bits >= 8)
        return static_cast<uint8_t>(value >> (bits - 8));
    return static_cast<uint8_t>(value * 255 / ((1ul << bits) - 1));
}

} // namespace

std::optional<WindowPicture> capture_window(Display* display, unsigned long window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    XImage* image = XGetImage(
        display, window, 0, 0, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    WindowPicture picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            auto pixel = XGetPixel(image, x, y);
            picture.pixels.push_back(
                { channel(pixel, image->red_mask), channel(pixel, image->green_mask), channel(pixel, image->blue_mask) });
        }
    }
    XDestroyImage(image);
    return picture;
}

bool write_ppm(WindowPicture const& picture, std::string const& path)
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    for (auto const& pixel : picture.pixels)
        file.put(static_cast<char>(pixel.red)).put(static_cast<char>(pixel.green)).put(static_cast<char>(pixel.blue));
    return static_cast<bool>(file);
}

} // namespace casement::e2e
