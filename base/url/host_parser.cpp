// The host parser of URLs: domains, IPv4 and IPv6 addresses and opaque
// hosts. Internationalised domain names are refused rather than mapped.

#include "base/url/host_parser.h"

#include "base/ascii.h"
#include "base/percent_encoding.h"
#include "base/url/code_points.h"
#include "base/url/host_serializer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace casement::url_internals {

namespace {

constexpr char kIdnNotSupported[] = "internationalised domain names are not supported";

// ---- IPv4 ----

// Values above 2^32 are all equally out of range, so the number saturates
// there instead of overflowing on long digit runs.
constexpr uint64_t kIpv4NumberCeiling = uint64_t(1) << 32;

// https://url.spec.whatwg.org/#ipv4-number-parser
// The reader records no validation errors, so only the number is returned.
std::optional<uint64_t> parse_ipv4_number(std::string_view input)
{
    // 1. If input is the empty string, then return failure.
    if (input.empty())
        return std::nullopt;
    // 3. Let R be 10.
    int radix = 10;
    // 4. If input starts with "0x" or "0X", remove them and set R to 16.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    }
    // 5. Otherwise, if input holds at least two code points and starts with
    //    "0", remove it and set R to 8.
    else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    // 6. If input is the empty string, then return 0 (the loop below is
    //    skipped).
    // 7. If input contains a code point that is not a radix-R digit, then
    //    return failure.
    // 8. Let output be the value that input represents in radix R.
    uint64_t value = 0;
    for (char c : input) {
        int digit = hex_digit_value(c);
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
        if (value > kIpv4NumberCeiling)
            value = kIpv4NumberCeiling;
    }
    // 9. Return output.
    return value;
}

// The dot-separated parts of a host; `max_parts` bounds the work on hostile
// input, the last entry then holding the unsplit rest.
std::vector<std::string_view> split_on_dots(std::string_view input, size_t max_parts)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < max_parts) {
        size_t dot = input.find('.');
        if (dot == std::string_view::npos)
            break;
        parts.push_back(input.substr(0, dot));
        input.remove_prefix(dot + 1);
    }
    parts.push_back(input);
    return parts;
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
// Only the last part (or the one before a trailing dot) is looked at, so the
// input is not split as a whole.
bool ends_in_number(std::string_view input)
{
    // 2. Let parts be the result of strictly splitting input on ".".
    // 3. If the last item in parts is the empty string, remove it.
    // 4. Let last be the last item in parts.
    std::string_view last = input;
    size_t dot = input.rfind('.');
    if (dot != std::string_view::npos) {
        last = input.substr(dot + 1);
        if (last.empty()) {
            std::string_view before = input.substr(0, dot);
            size_t previous_dot = before.rfind('.');
            last = previous_dot == std::string_view::npos ? before : before.substr(previous_dot + 1);
        }
    } else if (input.empty()) {
        return false;
    }
    // 5. If last is not the empty string and contains only ASCII digits, then
    //    return true.
    if (!last.empty()) {
        bool all_digits = true;
        for (char c : last)
            all_digits = all_digits && is_ascii_digit(c);
        if (all_digits)
            return true;
    }
    // 6. If parsing last as an IPv4 number does not return failure, then
    //    return true.
    // 7. Return false.
    return parse_ipv4_number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
ErrorOr<uint32_t> parse_ipv4(std::string_view input)
{
    // 1. Let parts be the result of strictly splitting input on ".": up to
    //    four parts plus an empty one after a trailing dot; a sixth entry
    //    means there are too many.
    auto parts = split_on_dots(input, 6);
    // 2. If the last item in parts is the empty string, then remove it (when
    //    it is not the only one).
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    // 4. If parts's size is greater than 4, return failure.
    if (parts.size() > 4)
        return Error::invalid_input("IPv4 address has more than four parts");
    // 5. Let numbers be an empty list.
    std::vector<uint64_t> numbers;
    // 6. For each part of parts: parse it as an IPv4 number; failure fails
    //    the address, otherwise append the number to numbers.
    for (auto part : parts) {
        auto number = parse_ipv4_number(part);
        if (!number)
            return Error::invalid_input("IPv4 address part is not a number");
        numbers.push_back(*number);
    }
    // 8. If any but the last item in numbers is greater than 255, then return
    //    failure.
    for (size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255)
            return Error::invalid_input("IPv4 address part is out of range");
    }
    // 9. If the last item in numbers is greater than or equal to
    //    256^(5 - numbers's size), then return failure.
    if (numbers.back() >= (uint64_t(1) << (8 * (5 - numbers.size()))))
        return Error::invalid_input("IPv4 address is out of range");
    // 10. Let ipv4 be the last item in numbers.
    uint64_t address = numbers.back();
    // 13. For each n of the other numbers, at counter: increment ipv4 by
    //     n × 256^(3 - counter).
    for (size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    // 14. Return ipv4.
    return static_cast<uint32_t>(address);
}

// ---- IPv6 ----

// https://url.spec.whatwg.org/#concept-ipv6-parser
ErrorOr<Ipv6Address> parse_ipv6(std::string_view input)
{
    // 1. Let address be a new IPv6 address whose pieces are all 0.
    Ipv6Address address {};
    // 2. Let pieceIndex be 0.
    size_t piece_index = 0;
    // 3. Let compress be null.
    std::optional<size_t> compress;
    // 4. Let pointer be a pointer for input.
    size_t pointer = 0;
    auto c = [&]() -> int { return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : kEndOfInput; };
    auto remaining_starts_with = [&](char expected) { return pointer + 1 < input.size() && input[pointer + 1] == expected; };

    // 5. If c is ":", then:
    if (c() == ':') {
        // 5.1. If remaining does not start with ":", return failure.
        if (!remaining_starts_with(':'))
            return Error::invalid_input("IPv6 address starts with a single colon");
        // 5.2. Increase pointer by 2.
        pointer += 2;
        // 5.3. Increase pieceIndex by 1 and then set compress to pieceIndex.
        ++piece_index;
        compress = piece_index;
    }
    // 6. While c is not the EOF code point:
    while (c() != kEndOfInput) {
        // 6.1. If pieceIndex is 8, return failure.
        if (piece_index == 8)
            return Error::invalid_input("IPv6 address has too many pieces");
        // 6.2. If c is ":", then:
        if (c() == ':') {
            // 6.2.1. If compress is non-null, return failure.
            if (compress)
                return Error::invalid_input("IPv6 address has more than one \"::\"");
            // 6.2.2. Increase pointer and pieceIndex by 1, set compress to
            //        pieceIndex, and then continue.
            ++pointer;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        // 6.3. Let value and length be 0.
        uint32_t value = 0;
        size_t length = 0;
        // 6.4. While length is less than 4 and c is an ASCII hex digit, set
        //      value to value × 0x10 + c, and increase pointer and length by 1.
        while (length < 4 && hex_digit_value(c()) >= 0) {
            value = value * 0x10 + static_cast<uint32_t>(hex_digit_value(c()));
            ++pointer;
            ++length;
        }
        // 6.5. If c is ".", then:
        if (c() == '.') {
            // 6.5.1. If length is 0, return failure.
            if (length == 0)
                return Error::invalid_input("IPv6 address has an empty IPv4 part");
            // 6.5.2. Decrease pointer by length.
            pointer -= length;
            // 6.5.3. If pieceIndex is greater than 6, return failure.
            if (piece_index > 6)
                return Error::invalid_input("IPv6 address has no room for its IPv4 part");
            // 6.5.4. Let numbersSeen be 0.
            size_t numbers_seen = 0;
            // 6.5.5. While c is not the EOF code point:
            while (c() != kEndOfInput) {
                // 6.5.5.1. Let ipv4Piece be null.
                std::optional<uint32_t> ipv4_piece;
                // 6.5.5.2. If numbersSeen is greater than 0, then skip a "."
                //          if numbersSeen is less than 4, or return failure.
                if (numbers_seen > 0) {
                    if (c() == '.' && numbers_seen < 4)
                        ++pointer;
                    else
                        return Error::invalid_input("IPv6 address has an invalid IPv4 part");
                }
                // 6.5.5.3. If c is not an ASCII digit, return failure.
                if (!is_ascii_digit(c()))
                    return Error::invalid_input("IPv6 address has an invalid IPv4 part");
                // 6.5.5.4. While c is an ASCII digit:
                while (is_ascii_digit(c())) {
                    // 6.5.5.4.1. Let number be c interpreted as decimal number.
                    auto number = static_cast<uint32_t>(c() - '0');
                    // 6.5.5.4.2. If ipv4Piece is null, set it to number.
                    if (!ipv4_piece)
                        ipv4_piece = number;
                    // 6.5.5.4.3. Otherwise, if ipv4Piece is 0, return failure.
                    else if (*ipv4_piece == 0)
                        return Error::invalid_input("IPv6 address has an IPv4 part with a leading zero");
                    // 6.5.5.4.4. Otherwise, set ipv4Piece to ipv4Piece × 10 + number.
                    else
                        ipv4_piece = *ipv4_piece * 10 + number;
                    // 6.5.5.4.5. If ipv4Piece is greater than 255, return failure.
                    if (*ipv4_piece > 255)
                        return Error::invalid_input("IPv6 address has an IPv4 part out of range");
                    // 6.5.5.4.6. Increase pointer by 1.
                    ++pointer;
                }
                // 6.5.5.5. Set address[pieceIndex] to
                //          address[pieceIndex] × 0x100 + ipv4Piece.
                address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                // 6.5.5.6. Increase numbersSeen by 1.
                ++numbers_seen;
                // 6.5.5.7. If numbersSeen is 2 or 4, then increase pieceIndex by 1.
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece_index;
            }
            // 6.5.6. If numbersSeen is not 4, return failure.
            if (numbers_seen != 4)
                return Error::invalid_input("IPv6 address has too few IPv4 parts");
            // 6.5.7. Break.
            break;
        }
        // 6.6. Otherwise, if c is ":", increase pointer by 1; if c is then
        //      the EOF code point, return failure.
        if (c() == ':') {
            ++pointer;
            if (c() == kEndOfInput)
                return Error::invalid_input("IPv6 address ends with a single colon");
        }
        // 6.7. Otherwise, if c is not the EOF code point, return failure.
        else if (c() != kEndOfInput) {
            return Error::invalid_input("IPv6 address holds an invalid code point");
        }
        // 6.9. Set address[pieceIndex] to value.
        address[piece_index] = static_cast<uint16_t>(value);
        // 6.10. Increase pieceIndex by 1.
        ++piece_index;
    }
    // 7. If compress is non-null, then:
    if (compress) {
        // 7.1. Let swaps be pieceIndex - compress.
        size_t swaps = piece_index - *compress;
        // 7.2. Set pieceIndex to 7.
        piece_index = 7;
        // 7.3. While pieceIndex is not 0 and swaps is greater than 0, swap
        //      address[pieceIndex] with address[compress + swaps - 1], and
        //      then decrease both pieceIndex and swaps by 1.
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    }
    // 8. Otherwise, if compress is null and pieceIndex is not 8, return failure.
    else if (piece_index != 8) {
        return Error::invalid_input("IPv6 address has too few pieces");
    }
    // 9. Return address.
    return address;
}

// ---- hosts ----

// https://url.spec.whatwg.org/#concept-opaque-host-parser
ErrorOr<std::string> parse_opaque_host(std::string_view input)
{
    // 1. If input contains a forbidden host code point, return failure.
    for (char c : input) {
        if (is_forbidden_host_code_point(c))
            return Error::invalid_input("host contains a forbidden code point");
    }
    // 4. Return the result of running UTF-8 percent-encode on input using the
    //    C0 control percent-encode set.
    return percent_encode(input, PercentEncodeSet::C0Control);
}

// https://url.spec.whatwg.org/#concept-domain-to-ascii
// The domain parser with beStrict false, restricted to ASCII input: a
// non-ASCII name would need the IDNA mapping, which this reader does not
// carry, so it is refused as unsupported.
ErrorOr<std::string> domain_to_ascii(std::string_view domain)
{
    for (char c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return Error::unsupported(kIdnNotSupported);
    }
    // 5. If domain is an ASCII string, then set result to domain, lowercased.
    std::string result = to_ascii_lowercase(domain);
    // 7. If result is the empty string, then return failure.
    if (result.empty())
        return Error::invalid_input("empty host");
    // 8. If result contains a forbidden domain code point, then return failure.
    for (char c : result) {
        if (is_forbidden_domain_code_point(c))
            return Error::invalid_input("host contains a forbidden code point");
    }
    // 9. Return result.
    return result;
}

} // namespace

// https://url.spec.whatwg.org/#concept-host-parser
// The host comes back serialised (the host serializer's work is done here).
ErrorOr<std::string> parse_host(std::string_view input, bool is_opaque)
{
    // 1. If input starts with "[", then:
    if (!input.empty() && input.front() == '[') {
        // 1.1. If input does not end with "]", return failure.
        if (input.size() < 2 || input.back() != ']')
            return Error::invalid_input("IPv6 address is not closed with \"]\"");
        // 1.2. Return the result of IPv6 parsing input with its leading "["
        //      and trailing "]" removed.
        auto address = TRY(parse_ipv6(input.substr(1, input.size() - 2)));
        return "[" + serialize_ipv6(address) + "]";
    }
    // 2. If isOpaque is true, then return the result of opaque-host parsing
    //    input.
    if (is_opaque)
        return parse_opaque_host(input);

    // 5. Let domain be the percent-decoding of input (bytes; UTF-8 decoding
    //    is left to the domain parser, which refuses any non-ASCII byte).
    std::string domain = percent_decode(input);
    // 6. Let asciiDomain be the result of running the domain parser with
    //    domain and false.
    // 7. If asciiDomain is failure, then return failure.
    std::string ascii_domain = TRY(domain_to_ascii(domain));
    // 8. If asciiDomain ends in a number, return the result of IPv4 parsing
    //    asciiDomain.
    if (ends_in_number(ascii_domain))
        return serialize_ipv4(TRY(parse_ipv4(ascii_domain)));
    // 9. Return asciiDomain.
    return ascii_domain;
}

} // namespace casement::url_internals
