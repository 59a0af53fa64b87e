#include "base/utf8.h"

namespace casement {

std::optional<Utf8Sequence> decode_utf8_at(std::string_view text, size_t position)
{
    auto lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80)
        return Utf8Sequence { lead, 1 };
    // The sequence's length, the lead byte's payload bits, and the smallest
    // code point that needs that many bytes.
    size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (position + length > text.size())
        return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[position + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return Utf8Sequence { value, length };
}

} // namespace casement
