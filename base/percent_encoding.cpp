/*
 * Writes and reads "%XX" escapes. Each encode set becomes a 256-entry table built at compile time,
 * where a true entry means the byte must be escaped. `append_percent_encoded` picks the table
 * through `table_for` and does the work for `percent_encode`, while `percent_decode` goes the
 * other way with `hex_digit_value`.
 */
#include "base/percent_encoding.h"

#include <array>

namespace casement {

namespace {

using EncodeTable = std::array<bool, 256>;

// Takes its table by value, so each set extends a copy and the smaller set stays as it was. The
// cast keeps a `char` from being used as a negative index.
constexpr EncodeTable with(EncodeTable table, std::string_view extra)
{
    for (char c : extra)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr EncodeTable make_c0_control_table()
{
    EncodeTable table {};
    for (size_t byte = 0; byte < 256; ++byte)
        table[byte] = byte < 0x20 || byte > 0x7E;
    return table;
}

constexpr EncodeTable kC0ControlTable = make_c0_control_table();
constexpr EncodeTable kFragmentTable = with(kC0ControlTable, " \"<>`");
constexpr EncodeTable kQueryTable = with(kC0ControlTable, " \"#<>");
constexpr EncodeTable kSpecialQueryTable = with(kQueryTable, "'");
constexpr EncodeTable kPathTable = with(kQueryTable, "?^`{}");
constexpr EncodeTable kUserinfoTable = with(kPathTable, "/:;=@[\\]|");
// `%` enters the tables only here. The smaller sets therefore leave an existing "%41" as it is,
// while this set and the next turn it into "%2541".
constexpr EncodeTable kComponentTable = with(kUserinfoTable, "$%&+,");
constexpr EncodeTable kFormUrlencodedTable = with(kComponentTable, "!'()~");

constexpr EncodeTable const& table_for(PercentEncodeSet set)
{
    switch (set) {
    case PercentEncodeSet::C0Control:
        return kC0ControlTable;
    case PercentEncodeSet::Fragment:
        return kFragmentTable;
    case PercentEncodeSet::Query:
        return kQueryTable;
    case PercentEncodeSet::SpecialQuery:
        return kSpecialQueryTable;
    case PercentEncodeSet::Path:
        return kPathTable;
    case PercentEncodeSet::Userinfo:
        return kUserinfoTable;
    case PercentEncodeSet::Component:
        return kComponentTable;
    case PercentEncodeSet::FormUrlencoded:
        return kFormUrlencodedTable;
    }
    // Reached only for a value outside the enumerators; the largest set is then used.
    return kFormUrlencodedTable;
}

} // namespace

// `bytes` must not view `output`, because appending may reallocate the string being read.
void append_percent_encoded(std::string& output, std::string_view bytes, PercentEncodeSet set, SpaceEncoding space)
{
    constexpr char hex_digits[] = "0123456789ABCDEF";
    auto const& table = table_for(set);
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        // Tested before the table, since the larger sets hold the space too and would write "%20".
        if (byte == ' ' && space == SpaceEncoding::Plus) {
            output += '+';
        } else if (table[byte]) {
            output += '%';
            // High half first: 0xE9 gives "E" then "9", so "%E9".
            output += hex_digits[byte >> 4];
            output += hex_digits[byte & 0xF];
        } else {
            output += c;
        }
    }
}

std::string percent_encode(std::string_view bytes, PercentEncodeSet set, SpaceEncoding space)
{
    std::string output;
    output.reserve(bytes.size());
    append_percent_encoded(output, bytes, set, space);
    return output;
}

std::string percent_decode(std::string_view text)
{
    // Decoding only shortens the text: write into room for all of it, then
    // cut to what was written.
    std::string output(text.size(), '\0');
    char* out = output.data();
    for (size_t i = 0; i < text.size(); ++i) {
        int high = 0;
        int low = 0;
        // Both digits must lie inside the text, so "%4" at the end is copied as it stands. Output
        // is not read again: "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size() && (high = hex_digit_value(text[i + 1])) >= 0
            && (low = hex_digit_value(text[i + 2])) >= 0) {
            *out++ = static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            *out++ = text[i];
        }
    }
    output.resize(static_cast<size_t>(out - output.data()));
    return output;
}

// Takes an `int` so that an end marker of -1 can be passed in and gives -1 like any other
// non-digit.
int hex_digit_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace casement
