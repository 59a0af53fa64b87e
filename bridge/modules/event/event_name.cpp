#include "bridge/modules/event/event_name.h"

#include "base/utf8.h"
#include "base/unicode_alphanumeric.h"

#include <cstdint>
#include <optional>

namespace casement {

namespace {

// Decodes the code point at the front of `text` and drops its bytes; nothing
// for an ill-formed sequence (overlong forms, surrogates and values past
// U+10FFFF included).
std::optional<char32_t> take_code_point(std::string_view& text)
{
    auto sequence = decode_utf8_at(text, 0);
    if (!sequence)
        return std::nullopt;
    text.remove_prefix(sequence->length);
    return sequence->code_point;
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
    if (text.size() > kMaxEventNameBytes)
        return Error::invalid_input(std::string(kEventNameTooLongMessage));
    if (!is_valid_event_name(text))
        return Error::invalid_input(std::string(kInvalidEventNameMessage));
    return EventName(std::string(text));
}

} // namespace casement
