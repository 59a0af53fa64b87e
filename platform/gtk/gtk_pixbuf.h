#pragma once

#include "platform/platform.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace casement::platform {

// A new pixbuf holding a copy of `image`'s pixels (sides up to 4,096); null
// when the image is empty, too large or its pixel count does not match.
GdkPixbuf* pixbuf_from_rgba(RgbaImage const& image);

} // namespace casement::platform
