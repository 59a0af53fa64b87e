#include "base/utf8.h"

#include <cstdint>

namespace casement {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// How many bytes of a well-formed sequence start at `bytes[0]`; 0 when
// `bytes` does not begin with one. `*valid_prefix` receives the length of
// the longest prefix that could still have been the start of one, so that
// the whole ill-formed subsequence is replaced at once.
size_t well_formed_length(std::string_view bytes, size_t* valid_prefix)
{
    auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    uint8_t lead = byte(0);
    *valid_prefix = 1;
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    uint8_t second_low = 0x80, second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            second_low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            second_high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            second_low = 0x90; // no overlong forms
        else if (lead == 0xF4)
            second_high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }

    for (size_t i = 1; i < length; ++i) {
        if (i >= bytes.size())
            return 0;
        uint8_t low = i == 1 ? second_low : uint8_t { 0x80 };
        uint8_t high = i == 1 ? second_high : uint8_t { 0xBF };
        if (byte(i) < low || byte(i) > high)
            return 0;
        *valid_prefix = i + 1;
    }
    return length;
}

bool is_valid_utf8(std::string_view bytes)
{
    // Most texts are ASCII throughout: pass over that run without decoding.
    size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80)
        ++ascii;
    bytes.remove_prefix(ascii);
    while (!bytes.empty()) {
        size_t valid_prefix = 0;
        size_t length = well_formed_length(bytes, &valid_prefix);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

} // namespace

std::optional<Utf8Sequence> decode_utf8_at(std::string_view text, size_t position)
{
    size_t valid_prefix = 0;
    size_t length = well_formed_length(text.substr(position), &valid_prefix);
    if (length == 0)
        return std::nullopt;
    auto lead = static_cast<uint8_t>(text[position]);
    // The lead byte's payload bits, then six bits from each continuation.
    static constexpr uint8_t lead_payload_mask[] = { 0, 0x7F, 0x1F, 0x0F, 0x07 };
    char32_t value = lead & lead_payload_mask[length];
    for (size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<uint8_t>(text[position + i]) & 0x3F);
    return Utf8Sequence { value, length };
}

std::string utf8_lossy(std::string&& bytes)
{
    if (is_valid_utf8(bytes))
        return std::move(bytes);
    return utf8_lossy(std::string_view(bytes));
}

std::string utf8_lossy(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        size_t valid_prefix = 0;
        if (size_t length = well_formed_length(bytes, &valid_prefix)) {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        } else {
            text.append(kReplacementCharacter);
            bytes.remove_prefix(valid_prefix);
        }
    }
    return text;
}

} // namespace casement
