#pragma once

// ASCII character classes and case mapping, for readers of protocol text
// (URLs, headers, media types, paths) where letter case and character
// classes are defined over ASCII alone, whatever the locale.

#include <string>
#include <string_view>

namespace casement {

constexpr bool is_ascii_digit(char c)
{
    return c >= '0' && c <= '9';
}
constexpr bool is_ascii_upper_alpha(char c)
{
    return c >= 'A' && c <= 'Z';
}
constexpr bool is_ascii_lower_alpha(char c)
{
    return c >= 'a' && c <= 'z';
}
constexpr bool is_ascii_alpha(char c)
{
    return is_ascii_upper_alpha(c) || is_ascii_lower_alpha(c);
}
constexpr bool is_ascii_alphanumeric(char c)
{
    return is_ascii_alpha(c) || is_ascii_digit(c);
}
constexpr bool is_ascii_hex_digit(char c)
{
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr char to_ascii_lower(char c)
{
    return is_ascii_upper_alpha(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char to_ascii_upper(char c)
{
    return is_ascii_lower_alpha(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string to_ascii_lowercase(std::string_view text)
{
    std::string lower(text);
    for (auto& c : lower)
        c = to_ascii_lower(c);
    return lower;
}

constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (to_ascii_lower(a[i]) != to_ascii_lower(b[i]))
            return false;
    }
    return true;
}

} // namespace casement
