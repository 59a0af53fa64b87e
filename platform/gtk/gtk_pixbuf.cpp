#include "platform/gtk/gtk_pixbuf.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace casement::platform {

GdkPixbuf* pixbuf_from_rgba(RgbaImage const& image)
{
    constexpr uint32_t max_side = 4096;
    if (image.width == 0 || image.height == 0 || image.width > max_side || image.height > max_side
        || image.pixels.size() != size_t(image.width) * image.height * 4)
        return nullptr;
    // Copy the pixels: the pixbuf may outlive the caller's buffer.
    GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(image.width * 4));
    g_bytes_unref(bytes);
    return pixbuf;
}

} // namespace casement::platform
