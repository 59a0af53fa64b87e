#include "bridge/events/event_name.h"

#include "bridge/events/unicode_alphanumeric.h"

#include <cstdint>
#include <optional>

namespace casement {

namespace {

// Decodes the code point at the front of `text` and drops its bytes; nothing
// for an ill-formed sequence (overlong forms, surrogates and values past
// U+10FFFF included).
std::optional<char32_t> take_code_point(std::string_view& text)
{
    auto byte = [&](size_t index) { return static_cast<uint8_t>(text[index]); };
    uint8_t lead = byte(0);
    if (lead < 0x80) {
        text.remove_prefix(1);
        return lead;
    }
    // The sequence's length, the lead byte's payload bits, and the smallest
    // code point that needs that many bytes.
    size_t length = 0;
    char32_t code_point = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code_point = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code_point = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code_point = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length)
        return std::nullopt;
    for (size_t index = 1; index < length; ++index) {
        if ((byte(index) & 0xC0) != 0x80)
            return std::nullopt;
        code_point = (code_point << 6) | (byte(index) & 0x3F);
    }
    if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF))
        return std::nullopt;
    text.remove_prefix(length);
    return code_point;
}

bool is_allowed_character(char32_t code_point)
{
    switch (code_point) {
    case U'-':
    case U'/':
    case U':':
    case U'_':
        return true;
    default:
        return is_unicode_alphanumeric(code_point);
    }
}

} // namespace

bool is_valid_event_name(std::string_view text)
{
    while (!text.empty()) {
        auto code_point = take_code_point(text);
        if (!code_point || !is_allowed_character(*code_point))
            return false;
    }
    return true;
}

ErrorOr<EventName> EventName::parse(std::string_view text)
{
    if (!is_valid_event_name(text))
        return Error(std::string(kInvalidEventNameMessage));
    return EventName(std::string(text));
}

} // namespace casement
