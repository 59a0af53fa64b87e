#pragma once

// Percent-encoding and -decoding of byte strings as URLs use them. Each
// encode set names the bytes that must be written as "%XX"; every set holds
// the C0 controls and all bytes above 0x7E, so the UTF-8 bytes of non-ASCII
// text are always encoded.

#include <string>
#include <string_view>

namespace casement {

// The encode sets of the URL standard; each comment names the set it extends.
enum class PercentEncodeSet {
    C0Control, // C0 controls and bytes > 0x7E
    Fragment, // C0Control + space " < > `
    Query, // C0Control + space " # < >
    SpecialQuery, // Query + '
    Path, // Query + ? ^ ` { }
    Userinfo, // Path + / : ; = @ [ \ ] |
    Component, // Userinfo + $ % & + ,
    FormUrlencoded, // Component + ! ' ( ) ~
};

enum class SpaceEncoding {
    Percent, // " " -> "%20" when the set holds space
    // " " -> "+", as application/x-www-form-urlencoded bodies write it; use
    // it with a set that encodes "+" itself (Component, FormUrlencoded).
    Plus,
};

std::string percent_encode(std::string_view bytes, PercentEncodeSet set, SpaceEncoding space = SpaceEncoding::Percent);

// Appends the encoding of `bytes` to `output`; the URL reader builds its
// components this way without temporaries.
void append_percent_encoded(
    std::string& output, std::string_view bytes, PercentEncodeSet set, SpaceEncoding space = SpaceEncoding::Percent);

// Replaces every "%XX" (two hex digits, either case) by its byte. A "%" not
// followed by two hex digits is kept as it is. The result is bytes and need
// not be valid UTF-8.
std::string percent_decode(std::string_view text);

// The value of an ASCII hex digit, or -1 for any other character.
int hex_digit_value(int c);

} // namespace casement
