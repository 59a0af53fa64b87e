// The serialisations of IP addresses in a URL's host.

#include "base/url/host_serializer.h"

#include <cstddef>
#include <optional>

namespace casement::url_internals {

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(uint32_t address)
{
    // 1. Let output be the empty string.
    std::string output;
    // 3. For each i in the range 1 to 4: the standard prepends the lowest
    //    byte; writing the highest byte first gives the same text.
    for (int shift = 24; shift >= 0; shift -= 8) {
        output += std::to_string((address >> shift) & 0xFF);
        if (shift > 0)
            output += '.';
    }
    // 4. Return output.
    return output;
}

namespace {

// https://url.spec.whatwg.org/#find-the-ipv6-address-compressed-piece-index
// The first longest run of two or more zero pieces, which is written as "::".
std::optional<size_t> find_ipv6_compressed_piece_index(Ipv6Address const& address)
{
    std::optional<size_t> longest_index;
    size_t longest_size = 1;
    for (size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        size_t run_end = i;
        while (run_end < 8 && address[run_end] == 0)
            ++run_end;
        if (run_end - i > longest_size) {
            longest_size = run_end - i;
            longest_index = i;
        }
        i = run_end;
    }
    return longest_index;
}

} // namespace

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(Ipv6Address const& address)
{
    // 1. Let output be the empty string.
    std::string output;
    // 2. Let compress be the result of finding the IPv6 address compressed
    //    piece index given address.
    auto compress = find_ipv6_compressed_piece_index(address);
    // 3. Let ignore0 be false.
    bool ignore_zero = false;
    // 4. For each pieceIndex of address's pieces's indices:
    constexpr char hex_digits[] = "0123456789abcdef";
    for (size_t i = 0; i < 8; ++i) {
        // 4.1. If ignore0 is true and address[pieceIndex] is 0, then continue.
        if (ignore_zero && address[i] == 0)
            continue;
        // 4.2. Otherwise, if ignore0 is true, set ignore0 to false.
        ignore_zero = false;
        // 4.3. If compress is pieceIndex, append "::" at the start or ":"
        //      elsewhere, set ignore0 to true and continue.
        if (compress == i) {
            output += i == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        // 4.4. Append address[pieceIndex], represented as the shortest
        //      possible lowercase hexadecimal number, to output.
        bool leading = true;
        for (int shift = 12; shift >= 0; shift -= 4) {
            int digit = (address[i] >> shift) & 0xF;
            if (leading && digit == 0 && shift > 0)
                continue;
            leading = false;
            output += hex_digits[digit];
        }
        // 4.5. If pieceIndex is not 7, then append ":" to output.
        if (i != 7)
            output += ':';
    }
    // 5. Return output.
    return output;
}

} // namespace casement::url_internals
