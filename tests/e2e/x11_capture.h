#pragma once

// Takes a picture of a window's contents through the X server, as a screen
// grabber would, and writes it out for people to look at.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Xlib's Display, without Xlib's header.
typedef struct _XDisplay Display;

namespace casement::e2e {

struct Rgb {
    uint8_t red { 0 };
    uint8_t green { 0 };
    uint8_t blue { 0 };
};

struct WindowPicture {
    int width { 0 };
    int height { 0 };
    std::vector<Rgb> pixels; // rows top to bottom

    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The window's current contents, or nothing when the window is gone or not
// viewable.
std::optional<WindowPicture> capture_window(Display*, unsigned long window);

// Writes the picture as a binary PPM (P6); false when the file cannot be written.
bool write_ppm(WindowPicture const&, std::string const& path);

} // namespace casement::e2e
