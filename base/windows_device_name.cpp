#include "base/windows_device_name.h"

#include "base/ascii.h"

#include <array>

namespace casement {

namespace {

bool equals_device_letters(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (to_ascii_upper(text[i]) != upper[i])
            return false;
    }
    return true;
}

// One digit, ASCII or superscript one to three (U+00B9, U+00B2, U+00B3).
bool is_port_number(std::string_view text)
{
    if (text.size() == 1)
        return text[0] >= '0' && text[0] <= '9';
    return text == "\xc2\xb9" || text == "\xc2\xb2" || text == "\xc2\xb3";
}

} // namespace

bool is_windows_device_name(std::string_view component)
{
    auto stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.remove_suffix(1);
    constexpr std::array<std::string_view, 6> plain { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
    for (auto name : plain) {
        if (equals_device_letters(stem, name))
            return true;
    }
    if (stem.size() < 4)
        return false;
    auto prefix = stem.substr(0, 3);
    return (equals_device_letters(prefix, "COM") || equals_device_letters(prefix, "LPT")) && is_port_number(stem.substr(3));
}

} // namespace casement
