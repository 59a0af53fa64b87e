#pragma once

// Text and error helpers that several URL Pattern stages share: reading code
// points, comparing text in either case, group-name characters, and the two
// kinds of error a pattern can raise.

#include "base/ascii.h"
#include "base/error.h"
#include "base/utf8.h"

#include <string>
#include <string_view>

namespace casement::url_pattern_internals {

constexpr char kUnsupportedPrefix[] = "unsupported URL pattern feature: ";

inline Error unsupported(std::string_view what)
{
    return Error::unsupported(std::string(kUnsupportedPrefix) + std::string(what));
}

inline Error invalid(std::string_view what)
{
    return Error::invalid_input("invalid URL pattern: " + std::string(what));
}

struct CodePoint {
    char32_t value;
    size_t length;
};

// Reads one UTF-8 sequence at `position`. A byte that does not start a valid
// sequence reads as U+FFFD of length one, as a USVString would hold it.
inline CodePoint decode_at(std::string_view text, size_t position)
{
    if (auto sequence = decode_utf8_at(text, position))
        return { sequence->code_point, sequence->length };
    return { 0xFFFD, 1 };
}

inline std::string without_tabs_and_newlines(std::string_view value)
{
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        if (c != '\t' && c != '\n' && c != '\r')
            result += c;
    }
    return result;
}

inline bool equal_text(std::string_view a, std::string_view b, bool ignore_case)
{
    if (a.size() != b.size())
        return false;
    if (!ignore_case)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i) {
        if (to_ascii_lower(a[i]) != to_ascii_lower(b[i]))
            return false;
    }
    return true;
}

inline bool has_text_at(std::string_view input, size_t position, std::string_view text, bool ignore_case)
{
    return input.size() - position >= text.size() && equal_text(input.substr(position, text.size()), text, ignore_case);
}

// Whether `c` may continue (or, with `first`, start) a group name. Names are
// JavaScript identifiers; only their ASCII part is supported, so a non-ASCII
// code point where a name could continue is refused rather than guessed.
// https://urlpattern.spec.whatwg.org/#is-a-valid-name-code-point
inline ErrorOr<bool> is_valid_name_code_point(CodePoint c, bool first)
{
    if (c.value >= 0x80) {
        // A stray byte reads as U+FFFD, which is no identifier character.
        if (c.value == 0xFFFD)
            return false;
        return unsupported("non-ASCII group name");
    }
    auto ch = static_cast<char>(c.value);
    if (is_ascii_alpha(ch) || ch == '$' || ch == '_')
        return true;
    return !first && is_ascii_digit(ch);
}

} // namespace casement::url_pattern_internals
