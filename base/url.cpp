/*
 * Turns URL text into a `Url` and writes its parts back out. `Url::parse` hands over to
 * `UrlParser`, which cleans the text and then runs one state handler per step over a shared
 * pointer, buffer and half-built `m_url`; the handlers choose the next state. Collected host text
 * goes through `parse_host`, which picks the IPv6, opaque, IPv4 or domain reader and returns the
 * form to store. Components are percent-encoded while they are read, so `href()` and the getters
 * join stored strings without encoding again.
 */
#include "base/url.h"

#include "base/ascii.h"
#include "base/utf8.h"

#include "base/percent_encoding.h"

#include <array>
#include <cstddef>
#include <utility>

namespace casement {

namespace {

constexpr char kIdnNotSupported[] = "internationalised domain names are not supported";

// Lies outside 0 to 255, the values `c()` gives for real bytes, so a NUL byte in the input is not
// mistaken for the end.
constexpr int kEndOfInput = -1;

// Without the cast, bytes from 0x80 up would be negative where `char` is signed and would count as
// controls, so trimming would eat non-ASCII text at the ends.
bool is_c0_control_or_space(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}
bool is_ascii_tab_or_newline(char c)
{
    return c == '\t' || c == '\n' || c == '\r';
}

// Returns a view into the caller's storage, which must outlive it. Spaces inside the text stay.
std::string_view trim_c0_control_or_space(std::string_view input)
{
    while (!input.empty() && is_c0_control_or_space(input.front()))
        input.remove_prefix(1);
    while (!input.empty() && is_c0_control_or_space(input.back()))
        input.remove_suffix(1);
    return input;
}

// Opaque hosts are checked against this list alone. `%` is absent, so their existing escapes pass,
// and control bytes not listed here are percent-encoded later instead of refused.
bool is_forbidden_host_code_point(char c)
{
    switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

// Applied after percent-decoding, so a `%` seen here is one that decoding left over: "%2541"
// decodes to "%41" and is refused, not decoded twice.
bool is_forbidden_domain_code_point(char c)
{
    auto byte = static_cast<unsigned char>(c);
    return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

// Also takes the old spelling "C|", which `path_state` rewrites to "C:" when it is the first
// segment of a file path.
bool is_windows_drive_letter(std::string_view text)
{
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text)
{
    return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

// The drive must be a whole segment: "C:", "C:/x" and "C|?q" pass, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view text)
{
    if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2)))
        return false;
    if (text.size() == 2)
        return true;
    char third = text[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

// "." and ".." segments, also when their dots are written as "%2e".
bool is_single_dot_segment(std::string_view segment)
{
    return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment)
{
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") || equals_ignoring_ascii_case(segment, "%2e.")
        || equals_ignoring_ascii_case(segment, "%2e%2e");
}

// ---- IPv4 ----

// Values above 2^32 are all equally out of range, so the number saturates
// there instead of overflowing on long digit runs.
constexpr uint64_t kIpv4NumberCeiling = uint64_t(1) << 32;

// Reads one part as decimal, as hex after "0x" or as octal after a leading zero: "0x7F" is 127 and
// "017" is 15. "0x" alone has no digits left and gives 0, while "08" is refused because 8 is not
// an octal digit.
std::optional<uint64_t> parse_ipv4_number(std::string_view input)
{
    if (input.empty())
        return std::nullopt;
    int radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    uint64_t value = 0;
    for (char c : input) {
        int digit = hex_digit_value(c);
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
        // Clamping after each digit keeps the next product at or below 2^32 * 16 + 15, far inside
        // 64 bits.
        if (value > kIpv4NumberCeiling)
            value = kIpv4NumberCeiling;
    }
    return value;
}

// The dot-separated parts of a host; `max_parts` bounds the work on hostile
// input, the last entry then holding the unsplit rest.
std::vector<std::string_view> split_on_dots(std::string_view input, size_t max_parts)
{
    std::vector<std::string_view> parts;
    // The loop stops one entry early to leave room for the remainder pushed below. Empty input
    // therefore gives one empty part, not an empty list.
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

// Decides from the last label alone whether the host has to be an IPv4 address. One trailing dot
// is skipped, so "1.2.3.4." is judged by "4".
bool ends_in_number(std::string_view input)
{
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
    if (!last.empty()) {
        // A label of digits counts even when it is no valid number. "1.09" goes to `parse_ipv4`,
        // where 9 fails as an octal digit, and so is refused instead of passing as a domain.
        bool all_digits = true;
        for (char c : last)
            all_digits = all_digits && is_ascii_digit(c);
        if (all_digits)
            return true;
    }
    // Catches hex labels such as "0x7f", which the digit test above misses.
    return parse_ipv4_number(last).has_value();
}

ErrorOr<uint32_t> parse_ipv4(std::string_view input)
{
    // Up to four parts plus an empty one after a trailing dot; a sixth
    // entry means there are too many.
    auto parts = split_on_dots(input, 6);
    // Removes one empty part only, so "1.2.3.4.." still counts five parts and is refused.
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    if (parts.size() > 4)
        return Error::invalid_input("IPv4 address has more than four parts");
    std::vector<uint64_t> numbers;
    for (auto part : parts) {
        auto number = parse_ipv4_number(part);
        if (!number)
            return Error::invalid_input("IPv4 address part is not a number");
        numbers.push_back(*number);
    }
    for (size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255)
            return Error::invalid_input("IPv4 address part is out of range");
    }
    // The last number fills all bytes the earlier ones leave. In "127.1" there are two numbers, so
    // the last may be up to 2^24 - 1; a single number may use the full 32 bits. The clamped value
    // 2^32 fails even then.
    if (numbers.back() >= (uint64_t(1) << (8 * (5 - numbers.size()))))
        return Error::invalid_input("IPv4 address is out of range");
    uint64_t address = numbers.back();
    // Earlier numbers take the top bytes in order: "127.1" gives (127 << 24) + 1, which is
    // 127.0.0.1.
    for (size_t i = 0; i + 1 < numbers.size(); ++i)
        address += numbers[i] << (8 * (3 - i));
    return static_cast<uint32_t>(address);
}

std::string serialize_ipv4(uint32_t address)
{
    std::string output;
    for (int shift = 24; shift >= 0; shift -= 8) {
        output += std::to_string((address >> shift) & 0xFF);
        if (shift > 0)
            output += '.';
    }
    return output;
}

// ---- IPv6 ----

using Ipv6Address = std::array<uint16_t, 8>;

// Fills the eight pieces from left to right, taking the text without its brackets. `piece_index`
// counts the pieces read plus one for a "::", and `compress` remembers the index right after the
// "::", so that the pieces behind it can be moved to the end once their number is known.
ErrorOr<Ipv6Address> parse_ipv6(std::string_view input)
{
    Ipv6Address address {};
    size_t piece_index = 0;
    std::optional<size_t> compress;
    size_t pointer = 0;
    auto c = [&]() -> int { return pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : kEndOfInput; };
    auto remaining_starts_with = [&](char expected) { return pointer + 1 < input.size() && input[pointer + 1] == expected; };

    // A leading "::" has no piece before it to consume the first colon, so both colons are taken
    // here.
    if (c() == ':') {
        if (!remaining_starts_with(':'))
            return Error::invalid_input("IPv6 address starts with a single colon");
        pointer += 2;
        ++piece_index;
        compress = piece_index;
    }
    while (c() != kEndOfInput) {
        // Guards the array writes below, which index with `piece_index`.
        if (piece_index == 8)
            return Error::invalid_input("IPv6 address has too many pieces");
        // The piece before has consumed the first colon, so a colon here completes a "::".
        if (c() == ':') {
            if (compress)
                return Error::invalid_input("IPv6 address has more than one \"::\"");
            ++pointer;
            // A "::" stands for at least one zero piece, so it uses up an index:
            // "1:2:3:4:5:6:7::8" is refused as too long.
            ++piece_index;
            compress = piece_index;
            continue;
        }
        uint32_t value = 0;
        size_t length = 0;
        // Stops after four digits; a fifth one falls through to the checks below and is refused as
        // an invalid code point.
        while (length < 4 && hex_digit_value(c()) >= 0) {
            value = value * 0x10 + static_cast<uint32_t>(hex_digit_value(c()));
            ++pointer;
            ++length;
        }
        if (c() == '.') {
            if (length == 0)
                return Error::invalid_input("IPv6 address has an empty IPv4 part");
            // The digits were read as hex but turn out to start a dotted IPv4 tail, so they are
            // read again as decimal.
            pointer -= length;
            // The IPv4 tail fills two pieces, so index 6 is the last place it can start.
            if (piece_index > 6)
                return Error::invalid_input("IPv6 address has no room for its IPv4 part");
            size_t numbers_seen = 0;
            while (c() != kEndOfInput) {
                std::optional<uint32_t> ipv4_piece;
                if (numbers_seen > 0) {
                    if (c() == '.' && numbers_seen < 4)
                        ++pointer;
                    else
                        return Error::invalid_input("IPv6 address has an invalid IPv4 part");
                }
                if (!is_ascii_digit(c()))
                    return Error::invalid_input("IPv6 address has an invalid IPv4 part");
                while (is_ascii_digit(c())) {
                    auto number = static_cast<uint32_t>(c() - '0');
                    if (!ipv4_piece)
                        ipv4_piece = number;
                    else if (*ipv4_piece == 0)
                        return Error::invalid_input("IPv6 address has an IPv4 part with a leading zero");
                    else
                        ipv4_piece = *ipv4_piece * 10 + number;
                    if (*ipv4_piece > 255)
                        return Error::invalid_input("IPv6 address has an IPv4 part out of range");
                    ++pointer;
                }
                // Two decimal numbers share a piece: 192 and 168 give 192 * 256 + 168 = 0xC0A8.
                // The index moves on after the second and the fourth.
                address[piece_index] = static_cast<uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece_index;
            }
            if (numbers_seen != 4)
                return Error::invalid_input("IPv6 address has too few IPv4 parts");
            break;
        }
        if (c() == ':') {
            ++pointer;
            if (c() == kEndOfInput)
                return Error::invalid_input("IPv6 address ends with a single colon");
        } else if (c() != kEndOfInput) {
            return Error::invalid_input("IPv6 address holds an invalid code point");
        }
        address[piece_index] = static_cast<uint16_t>(value);
        ++piece_index;
    }
    // Moves the pieces behind the "::" to the end, last one first, leaving zeros in the gap. For
    // "1::2", `compress` is 2 and `piece_index` is 3, so one swap exchanges pieces 2 and 7 and
    // gives 1:0:0:0:0:0:0:2.
    if (compress) {
        size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return Error::invalid_input("IPv6 address has too few pieces");
    }
    return address;
}

std::string serialize_ipv6(Ipv6Address const& address)
{
    // The first longest run of two or more zero pieces is written as "::".
    std::optional<size_t> compress;
    // Starting at 1 with a strict comparison rules out a lone zero and keeps the earlier of two
    // equal runs: 1:0:0:2:0:0:3:4 becomes "1::2:0:0:3:4".
    size_t longest_run = 1;
    for (size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        size_t run_end = i;
        while (run_end < 8 && address[run_end] == 0)
            ++run_end;
        if (run_end - i > longest_run) {
            longest_run = run_end - i;
            compress = i;
        }
        i = run_end;
    }

    constexpr char hex_digits[] = "0123456789abcdef";
    std::string output;
    bool ignore_zero = false;
    for (size_t i = 0; i < 8; ++i) {
        if (ignore_zero && address[i] == 0)
            continue;
        ignore_zero = false;
        if (compress == i) {
            // A piece before the run has already written its colon, so one more completes the
            // "::"; at index 0 both are needed.
            output += i == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        bool leading = true;
        for (int shift = 12; shift >= 0; shift -= 4) {
            int digit = (address[i] >> shift) & 0xF;
            // Leading zero digits are skipped except the last digit, so 0x00A0 is written "a0" and
            // zero is written "0".
            if (leading && digit == 0 && shift > 0)
                continue;
            leading = false;
            output += hex_digits[digit];
        }
        if (i != 7)
            output += ':';
    }
    return output;
}

// ---- hosts ----

ErrorOr<std::string> parse_opaque_host(std::string_view input)
{
    for (char c : input) {
        if (is_forbidden_host_code_point(c))
            return Error::invalid_input("host contains a forbidden code point");
    }
    // `%` is not in this set, so "a%20b" is kept and not encoded a second time. Letter case is
    // kept too.
    return percent_encode(input, PercentEncodeSet::C0Control);
}

// Returns the serialised host: a domain, a dotted IPv4 address, a bracketed
// IPv6 address or (for non-special schemes) a percent-encoded opaque host.
ErrorOr<std::string> parse_host(std::string_view input, bool is_opaque)
{
    // Tested before the opaque case, so bracketed IPv6 hosts are read for special and non-special
    // schemes alike.
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']')
            return Error::invalid_input("IPv6 address is not closed with \"]\"");
        auto address = TRY(parse_ipv6(input.substr(1, input.size() - 2)));
        return "[" + serialize_ipv6(address) + "]";
    }
    // Opaque hosts skip decoding, lowercasing and the IPv4 reader: "127.1" stays "127.1".
    if (is_opaque)
        return parse_opaque_host(input);

    // Domain to ASCII, restricted to ASCII input: a non-ASCII name would need
    // the IDNA mapping, which this reader does not carry.
    std::string domain = percent_decode(input);
    // Checked after decoding, so "%C3%A9" is refused just like the raw bytes.
    for (char c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return Error::unsupported(kIdnNotSupported);
    }
    std::string ascii_domain = to_ascii_lowercase(domain);
    if (ascii_domain.empty())
        return Error::invalid_input("empty host");
    for (char c : ascii_domain) {
        if (is_forbidden_domain_code_point(c))
            return Error::invalid_input("host contains a forbidden code point");
    }
    if (ends_in_number(ascii_domain))
        return serialize_ipv4(TRY(parse_ipv4(ascii_domain)));
    return ascii_domain;
}

} // namespace

// ---- the basic URL parser ----

// The state machine of the URL standard's basic URL parser, without state
// override. It walks the input byte by byte; `c()` is the byte at the
// pointer or `kEndOfInput`, and a state that "decreases the pointer" makes
// the next state see the same byte again.
class UrlParser {
public:
    // `base` may be null and is only read during the call; what the result needs from it is copied
    // into `m_url`.
    static ErrorOr<Url> parse(std::string_view raw_input, Url const* base)
    {
        // The state machine acts only on ASCII code points; the bytes of all
        // others are percent-encoded or refused, and ill-formed UTF-8 stands
        // for U+FFFD, one per maximal ill-formed subsequence.
        std::string sanitised = utf8_lossy(raw_input);
        std::string input;
        input.reserve(sanitised.size());
        // Tabs and line breaks vanish wherever they stand, so one in the middle of "http" does not
        // split the scheme.
        for (char c : trim_c0_control_or_space(sanitised)) {
            if (!is_ascii_tab_or_newline(c))
                input += c;
        }
        UrlParser parser(std::move(input), base);
        TRY(parser.run());
        return std::move(parser.m_url);
    }

private:
    // A handler that sets one of these has consumed the current byte, since `run()` advances after
    // each step. To let the new state see the same byte, it must also decrease the pointer.
    enum class State {
        SchemeStart,
        Scheme,
        NoScheme,
        SpecialRelativeOrAuthority,
        PathOrAuthority,
        Relative,
        RelativeSlash,
        SpecialAuthoritySlashes,
        SpecialAuthorityIgnoreSlashes,
        Authority,
        Host,
        Port,
        File,
        FileSlash,
        FileHost,
        PathStart,
        Path,
        OpaquePath,
        Query,
        Fragment,
    };

    UrlParser(std::string input, Url const* base)
        : m_input(std::move(input))
        , m_base(base)
    {
    }

    // Gives the end marker for position -1 as well, which is why `run()` looks at the pointer too
    // before stopping.
    int c() const
    {
        if (m_pointer < 0 || static_cast<size_t>(m_pointer) >= m_input.size())
            return kEndOfInput;
        return static_cast<unsigned char>(m_input[static_cast<size_t>(m_pointer)]);
    }

    std::string_view remaining() const
    {
        auto start = static_cast<size_t>(m_pointer + 1);
        return start >= m_input.size() ? std::string_view() : std::string_view(m_input).substr(start);
    }

    // The input from the pointer on (the standard's "code point substring
    // from pointer to the end of input").
    std::string_view rest_from_pointer() const
    {
        auto start = static_cast<size_t>(m_pointer);
        return start >= m_input.size() ? std::string_view() : std::string_view(m_input).substr(start);
    }

    // Reads the scheme stored so far, so a handler must set `m_url.m_scheme` before relying on
    // this or on the backslash test.
    bool is_special() const { return Url::is_special_scheme(m_url.m_scheme); }
    bool is_backslash_in_special() const { return is_special() && c() == '\\'; }

    void shorten_path()
    {
        auto& path = m_url.m_path;
        if (m_url.m_scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0]))
            return;
        if (!path.empty())
            path.pop_back();
    }

    // Needs a base. Its callers are the two relative states, which are entered only after a base
    // has been found.
    void copy_authority_from_base()
    {
        m_url.m_username = m_base->m_username;
        m_url.m_password = m_base->m_password;
        m_url.m_host = m_base->m_host;
        m_url.m_port = m_base->m_port;
    }

    void start_query()
    {
        // An empty string differs from no query: "x?" keeps its "?" in `href()`. `query_state`
        // also dereferences this value, so it must be set before that state runs.
        m_url.m_query = std::string();
        m_state = State::Query;
    }

    void start_fragment()
    {
        m_url.m_fragment = std::string();
        m_state = State::Fragment;
    }

    // Runs one step with the end marker as input too, because several states store their buffer
    // only then.
    ErrorOr<void> run()
    {
        while (true) {
            TRY(step());
            // Stops only when the pointer is still at the end after the step. A handler that steps
            // back there makes the loop go on, and the next state gets to see the end. The sign
            // test covers position -1, after a restart or with empty input.
            if (c() == kEndOfInput && m_pointer >= 0)
                return {};
            ++m_pointer;
        }
    }

    ErrorOr<void> step()
    {
        switch (m_state) {
        case State::SchemeStart:
            return scheme_start_state();
        case State::Scheme:
            return scheme_state();
        case State::NoScheme:
            return no_scheme_state();
        case State::SpecialRelativeOrAuthority:
            return special_relative_or_authority_state();
        case State::PathOrAuthority:
            return path_or_authority_state();
        case State::Relative:
            return relative_state();
        case State::RelativeSlash:
            return relative_slash_state();
        case State::SpecialAuthoritySlashes:
            return special_authority_slashes_state();
        case State::SpecialAuthorityIgnoreSlashes:
            return special_authority_ignore_slashes_state();
        case State::Authority:
            return authority_state();
        case State::Host:
            return host_state();
        case State::Port:
            return port_state();
        case State::File:
            return file_state();
        case State::FileSlash:
            return file_slash_state();
        case State::FileHost:
            return file_host_state();
        case State::PathStart:
            return path_start_state();
        case State::Path:
            return path_state();
        case State::OpaquePath:
            return opaque_path_state();
        case State::Query:
            return query_state();
        case State::Fragment:
            return fragment_state();
        }
        return Error::invalid_input("unreachable URL reader state");
    }

    ErrorOr<void> scheme_start_state()
    {
        if (is_ascii_alpha(c())) {
            m_buffer += to_ascii_lower(static_cast<char>(c()));
            m_state = State::Scheme;
        } else {
            m_state = State::NoScheme;
            --m_pointer;
        }
        return {};
    }

    // Collects the scheme in lower case up to the ":", then chooses how the rest is read.
    ErrorOr<void> scheme_state()
    {
        int ch = c();
        if (is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.') {
            m_buffer += to_ascii_lower(static_cast<char>(ch));
            return {};
        }
        if (ch == ':') {
            m_url.m_scheme = std::move(m_buffer);
            m_buffer.clear();
            // "file" is a special scheme too, so it must be tested before the general special
            // cases.
            if (m_url.m_scheme == "file") {
                m_state = State::File;
            } else if (is_special() && m_base && m_base->m_scheme == m_url.m_scheme) {
                m_state = State::SpecialRelativeOrAuthority;
            } else if (is_special()) {
                m_state = State::SpecialAuthoritySlashes;
            } else if (remaining().starts_with('/')) {
                m_state = State::PathOrAuthority;
                ++m_pointer;
            } else {
                m_url.m_has_opaque_path = true;
                // An opaque path is held as exactly one string; `opaque_path_state` appends to
                // element 0 and needs it to exist.
                m_url.m_path = { std::string() };
                m_state = State::OpaquePath;
            }
            return {};
        }
        // Not a scheme after all: read the whole input again as relative.
        m_buffer.clear();
        m_state = State::NoScheme;
        // `run()` adds one, so reading starts again at position 0, even when the end had been
        // reached.
        m_pointer = -1;
        return {};
    }

    ErrorOr<void> no_scheme_state()
    {
        // An opaque base has no segments to resolve against, so it accepts nothing but a fragment
        // reference such as "#x".
        if (!m_base || (m_base->m_has_opaque_path && c() != '#'))
            return Error::invalid_input("relative URL without a base");
        if (m_base->m_has_opaque_path) {
            m_url.m_scheme = m_base->m_scheme;
            m_url.m_path = m_base->m_path;
            m_url.m_has_opaque_path = true;
            m_url.m_query = m_base->m_query;
            start_fragment();
        } else if (m_base->m_scheme != "file") {
            m_state = State::Relative;
            --m_pointer;
        } else {
            m_state = State::File;
            --m_pointer;
        }
        return {};
    }

    ErrorOr<void> special_relative_or_authority_state()
    {
        if (c() == '/' && remaining().starts_with('/')) {
            // Two slashes start a new authority even though the scheme equals the base's.
            m_state = State::SpecialAuthorityIgnoreSlashes;
            ++m_pointer;
        } else {
            m_state = State::Relative;
            --m_pointer;
        }
        return {};
    }

    ErrorOr<void> path_or_authority_state()
    {
        if (c() == '/') {
            m_state = State::Authority;
        } else {
            m_state = State::Path;
            // Steps back so that the first byte after the slash becomes part of the first segment.
            --m_pointer;
        }
        return {};
    }

    ErrorOr<void> relative_state()
    {
        // Must come first, because the backslash test below depends on the scheme.
        m_url.m_scheme = m_base->m_scheme;
        if (c() == '/' || is_backslash_in_special()) {
            m_state = State::RelativeSlash;
            return {};
        }
        copy_authority_from_base();
        m_url.m_path = m_base->m_path;
        m_url.m_query = m_base->m_query;
        if (c() == '?') {
            start_query();
        } else if (c() == '#') {
            start_fragment();
        } else if (c() != kEndOfInput) {
            m_url.m_query.reset();
            shorten_path();
            m_state = State::Path;
            --m_pointer;
        }
        return {};
    }

    // Second byte of a reference that starts with a slash. "//g/x" brings its own authority; "/x"
    // keeps the base's authority but starts from an empty path.
    ErrorOr<void> relative_slash_state()
    {
        if (is_special() && (c() == '/' || c() == '\\')) {
            m_state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c() == '/') {
            m_state = State::Authority;
        } else {
            copy_authority_from_base();
            m_state = State::Path;
            --m_pointer;
        }
        return {};
    }

    ErrorOr<void> special_authority_slashes_state()
    {
        m_state = State::SpecialAuthorityIgnoreSlashes;
        if (c() == '/' && remaining().starts_with('/'))
            ++m_pointer;
        else
            --m_pointer;
        return {};
    }

    ErrorOr<void> special_authority_ignore_slashes_state()
    {
        if (c() != '/' && c() != '\\') {
            m_state = State::Authority;
            --m_pointer;
        }
        return {};
    }

    // Buffers text until an "@" shows that it was credentials, or a delimiter shows that it was
    // the host.
    ErrorOr<void> authority_state()
    {
        int ch = c();
        if (ch == '@') {
            // An earlier "@" turns out to belong to the credentials. For "a@b@h" the buffer
            // becomes "%40b" and the username "a%40b"; `%` is not in the Userinfo set, so the
            // escape survives.
            if (m_at_sign_seen)
                m_buffer.insert(0, "%40");
            m_at_sign_seen = true;
            for (char byte : m_buffer) {
                // The first colon alone separates name and password, also across several "@"
                // signs: "u:p:q@" gives the password "p:q", stored as "p%3Aq".
                if (byte == ':' && !m_password_token_seen) {
                    m_password_token_seen = true;
                    continue;
                }
                auto& target = m_password_token_seen ? m_url.m_password : m_url.m_username;
                append_percent_encoded(target, std::string_view(&byte, 1), PercentEncodeSet::Userinfo);
            }
            m_buffer.clear();
            return {};
        }
        if (ch == kEndOfInput || ch == '/' || ch == '?' || ch == '#' || is_backslash_in_special()) {
            if (m_at_sign_seen && m_buffer.empty())
                return Error::invalid_input("credentials without a host");
            // Read the text after the last "@" again as the host.
            m_pointer -= static_cast<std::ptrdiff_t>(m_buffer.size()) + 1;
            m_buffer.clear();
            m_state = State::Host;
            return {};
        }
        m_buffer += static_cast<char>(ch);
        return {};
    }

    ErrorOr<void> host_state()
    {
        int ch = c();
        // Colons inside brackets belong to an IPv6 address and do not start a port.
        if (ch == ':' && !m_inside_brackets) {
            if (m_buffer.empty())
                return Error::invalid_input("missing host before the port");
            m_url.m_host = TRY(parse_host(m_buffer, !is_special()));
            m_buffer.clear();
            m_state = State::Port;
            return {};
        }
        if (ch == kEndOfInput || ch == '/' || ch == '?' || ch == '#' || is_backslash_in_special()) {
            // Steps back so that `path_start_state` sees the delimiter itself.
            --m_pointer;
            if (is_special() && m_buffer.empty())
                return Error::invalid_input("missing host");
            m_url.m_host = TRY(parse_host(m_buffer, !is_special()));
            m_buffer.clear();
            m_state = State::PathStart;
            return {};
        }
        if (ch == '[')
            m_inside_brackets = true;
        if (ch == ']')
            m_inside_brackets = false;
        m_buffer += static_cast<char>(ch);
        return {};
    }

    ErrorOr<void> port_state()
    {
        int ch = c();
        if (is_ascii_digit(ch)) {
            // Leading zeros are allowed, so only the value is bounded.
            m_port_value = m_port_value * 10 + static_cast<uint32_t>(ch - '0');
            // Checking after each digit also bounds the arithmetic: at most 65535 * 10 + 9 is ever
            // computed, which fits 32 bits.
            if (m_port_value > 65535)
                return Error::invalid_input("port is out of range");
            m_port_seen = true;
            return {};
        }
        if (ch == kEndOfInput || ch == '/' || ch == '?' || ch == '#' || is_backslash_in_special()) {
            if (m_port_seen) {
                auto port = static_cast<uint16_t>(m_port_value);
                if (Url::default_port_for_scheme(m_url.m_scheme) == port)
                    m_url.m_port.reset();
                else
                    m_url.m_port = port;
            }
            m_state = State::PathStart;
            --m_pointer;
            return {};
        }
        return Error::invalid_input("port is not a number");
    }

    ErrorOr<void> file_state()
    {
        // Set again because this state is also reached from a reference without a scheme.
        m_url.m_scheme = "file";
        m_url.m_host = std::string();
        if (c() == '/' || c() == '\\') {
            m_state = State::FileSlash;
            return {};
        }
        if (m_base && m_base->m_scheme == "file") {
            m_url.m_host = m_base->m_host;
            m_url.m_path = m_base->m_path;
            m_url.m_query = m_base->m_query;
            if (c() == '?') {
                start_query();
            } else if (c() == '#') {
                start_fragment();
            } else if (c() != kEndOfInput) {
                m_url.m_query.reset();
                if (!starts_with_windows_drive_letter(rest_from_pointer()))
                    shorten_path();
                else
                    m_url.m_path.clear();
                m_state = State::Path;
                --m_pointer;
            }
            return {};
        }
        m_state = State::Path;
        --m_pointer;
        return {};
    }

    ErrorOr<void> file_slash_state()
    {
        if (c() == '/' || c() == '\\') {
            m_state = State::FileHost;
            return {};
        }
        if (m_base && m_base->m_scheme == "file") {
            m_url.m_host = m_base->m_host;
            if (!starts_with_windows_drive_letter(rest_from_pointer()) && !m_base->m_path.empty()
                && is_normalized_windows_drive_letter(m_base->m_path[0]))
                m_url.m_path.push_back(m_base->m_path[0]);
        }
        m_state = State::Path;
        --m_pointer;
        return {};
    }

    ErrorOr<void> file_host_state()
    {
        int ch = c();
        if (ch == kEndOfInput || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
            --m_pointer;
            if (is_windows_drive_letter(m_buffer)) {
                // "file://C:/" names a drive, not a host: the buffer is kept
                // and becomes the first path segment.
                m_state = State::Path;
            } else if (m_buffer.empty()) {
                m_url.m_host = std::string();
                m_state = State::PathStart;
            } else {
                auto host = TRY(parse_host(m_buffer, !is_special()));
                if (host == "localhost")
                    host.clear();
                m_url.m_host = std::move(host);
                m_buffer.clear();
                m_state = State::PathStart;
            }
            return {};
        }
        m_buffer += static_cast<char>(ch);
        return {};
    }

    ErrorOr<void> path_start_state()
    {
        int ch = c();
        if (is_special()) {
            m_state = State::Path;
            if (ch != '/' && ch != '\\')
                --m_pointer;
        } else if (ch == '?') {
            start_query();
        } else if (ch == '#') {
            start_fragment();
        } else if (ch != kEndOfInput) {
            m_state = State::Path;
            if (ch != '/')
                --m_pointer;
        }
        return {};
    }

    // Collects one segment in encoded form and stores it at a slash or at the end of the path.
    // "/a/../b" drops "a" at the slash after the dots and ends as "/b".
    ErrorOr<void> path_state()
    {
        int ch = c();
        bool is_slash = ch == '/' || is_backslash_in_special();
        if (ch == kEndOfInput || is_slash || ch == '?' || ch == '#') {
            if (is_double_dot_segment(m_buffer)) {
                shorten_path();
                // Dots at the end leave a directory: "/a/b/.." becomes the segments "a" and "",
                // written "/a/".
                if (!is_slash)
                    m_url.m_path.emplace_back();
            } else if (is_single_dot_segment(m_buffer)) {
                if (!is_slash)
                    m_url.m_path.emplace_back();
            } else {
                // Only a first segment can be a drive. The Path set leaves "|" and ":" alone, so
                // the buffer still holds the two characters tested here.
                if (m_url.m_scheme == "file" && m_url.m_path.empty() && is_windows_drive_letter(m_buffer))
                    m_buffer[1] = ':';
                m_url.m_path.push_back(std::move(m_buffer));
            }
            // Needed after the move as well, since a moved-from string has an unspecified value.
            m_buffer.clear();
            if (ch == '?')
                start_query();
            else if (ch == '#')
                start_fragment();
            return {};
        }
        char byte = static_cast<char>(ch);
        // `%` is not encoded here, so existing escapes are kept and "%2e" can still be recognised
        // as a dot.
        append_percent_encoded(m_buffer, std::string_view(&byte, 1), PercentEncodeSet::Path);
        return {};
    }

    ErrorOr<void> opaque_path_state()
    {
        int ch = c();
        // Bytes go straight into the stored path, so nothing has to be flushed at the end of
        // input.
        auto& path = m_url.m_path[0];
        if (ch == '?') {
            start_query();
        } else if (ch == '#') {
            start_fragment();
        } else if (ch == ' ') {
            // A space right before the query or fragment is encoded so that
            // the path never ends in a bare space and the URL reads back the
            // same.
            auto rest = remaining();
            path += (rest.starts_with('?') || rest.starts_with('#')) ? "%20" : " ";
        } else if (ch != kEndOfInput) {
            char byte = static_cast<char>(ch);
            append_percent_encoded(path, std::string_view(&byte, 1), PercentEncodeSet::C0Control);
        }
        return {};
    }

    ErrorOr<void> query_state()
    {
        int ch = c();
        if (ch == '#' || ch == kEndOfInput) {
            // Special schemes also encode the apostrophe; other schemes leave it as it is.
            auto set = is_special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
            // The buffer holds raw bytes until here, so the whole query is encoded in one go.
            append_percent_encoded(*m_url.m_query, m_buffer, set);
            m_buffer.clear();
            if (ch == '#')
                start_fragment();
            return {};
        }
        m_buffer += static_cast<char>(ch);
        return {};
    }

    ErrorOr<void> fragment_state()
    {
        int ch = c();
        if (ch != kEndOfInput) {
            char byte = static_cast<char>(ch);
            // Bytes are stored at once, without the buffer. A further "#" is an ordinary character
            // here and stays unencoded.
            append_percent_encoded(*m_url.m_fragment, std::string_view(&byte, 1), PercentEncodeSet::Fragment);
        }
        return {};
    }

    std::string m_input;
    // Borrowed from the caller and may be null; it has to live as long as the parser.
    Url const* m_base { nullptr };
    Url m_url;
    State m_state { State::SchemeStart };
    // Signed because it rests at -1 when the next step is to read position 0.
    std::ptrdiff_t m_pointer { 0 };
    // Shared by the scheme, authority, host, path and query states, so a handler must leave it
    // empty for the next one. The exception is a drive found by `file_host_state`, which is passed
    // on to `path_state`.
    std::string m_buffer;
    bool m_at_sign_seen { false };
    bool m_inside_brackets { false };
    bool m_password_token_seen { false };
    uint32_t m_port_value { 0 };
    bool m_port_seen { false };
};

ErrorOr<Url> Url::parse(std::string_view input, Url const* base)
{
    return UrlParser::parse(input, base);
}

// Compares exactly and so expects lower case, which `scheme_state` ensures for parsed URLs.
bool Url::is_special_scheme(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" || scheme == "file";
}

std::optional<uint16_t> Url::default_port_for_scheme(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    // Covers "file", which is special but has no default port.
    return std::nullopt;
}

bool Url::is_special() const
{
    return is_special_scheme(m_scheme);
}

std::optional<uint16_t> Url::port_or_default() const
{
    return m_port ? m_port : default_port_for_scheme(m_scheme);
}

// Builds the text from the stored parts. "//" depends on a host being present, even an empty one.
std::string Url::href() const
{
    std::string output = m_scheme + ":";
    if (m_host) {
        output += "//";
        if (!m_username.empty() || !m_password.empty()) {
            output += m_username;
            if (!m_password.empty())
                output += ":" + m_password;
            output += "@";
        }
        output += host();
    } else if (!m_has_opaque_path && m_path.size() > 1 && m_path[0].empty()) {
        // Without "/." a path starting with an empty segment would read
        // back as "//" and an authority.
        output += "/.";
    }
    output += pathname();
    // A query that is present but empty still writes its "?", unlike in `search()`.
    if (m_query)
        output += "?" + *m_query;
    if (m_fragment)
        output += "#" + *m_fragment;
    return output;
}

std::string Url::origin() const
{
    // A blob URL carries another URL as its path and takes that one's origin. Only http and https
    // are accepted inside, so the recursion goes one level deep.
    if (m_scheme == "blob") {
        auto inner = Url::parse(pathname());
        if (!inner.is_error() && (inner.value().m_scheme == "http" || inner.value().m_scheme == "https"))
            return inner.value().origin();
        return "null";
    }
    if (m_scheme == "http" || m_scheme == "https" || m_scheme == "ws" || m_scheme == "wss" || m_scheme == "ftp")
        return m_scheme + "://" + host();
    // Every other scheme, "file" included, has the opaque origin "null".
    return "null";
}

std::string Url::protocol() const
{
    return m_scheme + ":";
}

// Adds the port only when one is stored; the parser drops default ports, so they do not show up
// here or in `origin()`.
std::string Url::host() const
{
    if (!m_host)
        return {};
    if (!m_port)
        return *m_host;
    return *m_host + ":" + std::to_string(*m_port);
}

std::string Url::hostname() const
{
    return m_host.value_or(std::string());
}

std::string Url::port() const
{
    return m_port ? std::to_string(*m_port) : std::string();
}

std::string Url::pathname() const
{
    if (m_has_opaque_path)
        return m_path.empty() ? std::string() : m_path[0];
    std::string output;
    // Each segment brings its own leading slash: "a" and "" give "/a/", and an empty list gives
    // "".
    for (auto const& segment : m_path) {
        output += '/';
        output += segment;
    }
    return output;
}

std::string Url::search() const
{
    // A bare "?" counts as no query here, although `href()` keeps it; `hash()` treats "#" the same
    // way.
    return (m_query && !m_query->empty()) ? "?" + *m_query : std::string();
}

std::string Url::hash() const
{
    return (m_fragment && !m_fragment->empty()) ? "#" + *m_fragment : std::string();
}

} // namespace casement
