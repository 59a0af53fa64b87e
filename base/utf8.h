#pragma once

// Reading UTF-8 one code point at a time, for readers that must treat every
// byte as hostile.

#include <cstddef>
#include <optional>
#include <string_view>

namespace casement {

struct Utf8Sequence {
    char32_t code_point;
    size_t length; // bytes
};

// The well-formed sequence that starts at `position`, or nothing for an
// ill-formed one (a stray continuation byte, a truncated sequence, an
// overlong form, a surrogate or a value past U+10FFFF). `position` must be
// inside `text`.
std::optional<Utf8Sequence> decode_utf8_at(std::string_view text, size_t position);

} // namespace casement
