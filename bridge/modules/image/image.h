#pragma once

// An RGBA image that the page created, held in the resource table. The pixels
// never change after creation and are shared, not copied, by everything that
// shows the image (a menu item's icon keeps them after the page closes the
// image's id), together with their charge against the creating web view's
// resource bytes.

#include "base/error.h"
#include "bridge/resources/resource_table.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace casement {

class Image final : public Resource {
public:
    using Pixels = std::vector<uint8_t>;

    // Fails unless `rgba` holds exactly width * height * 4 bytes. The pixels
    // keep `charge` until the last holder lets them go.
    static ErrorOr<std::shared_ptr<Image>> create(Pixels rgba, uint32_t width, uint32_t height, ByteCharge charge = {});

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    // Rows top to bottom, four bytes a pixel in R, G, B, A order.
    Pixels const& rgba() const { return *m_rgba; }
    std::shared_ptr<Pixels const> const& shared_rgba() const { return m_rgba; }

private:
    Image(std::shared_ptr<Pixels const> rgba, uint32_t width, uint32_t height)
        : m_rgba(std::move(rgba))
        , m_width(width)
        , m_height(height)
    {
    }

    std::shared_ptr<Pixels const> m_rgba;
    uint32_t m_width;
    uint32_t m_height;
};

// The byte count of a width x height RGBA image, or nothing when it does not
// fit in 64 bits.
std::optional<uint64_t> rgba_byte_count(uint32_t width, uint32_t height);

} // namespace casement
