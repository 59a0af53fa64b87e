#pragma once

// Reading UTF-8, for readers that must treat every byte as hostile: one code
// point at a time, or a whole text with every ill-formed part replaced.

#include <cstddef>
#include <optional>
#include <string>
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

// Turns bytes into valid UTF-8 text: every maximal ill-formed subsequence
// becomes one U+FFFD replacement character, as the Unicode standard
// recommends and web browsers do.
std::string utf8_lossy(std::string_view bytes);
// The same, returning `bytes` itself when it is valid already.
std::string utf8_lossy(std::string&& bytes);

} // namespace casement
