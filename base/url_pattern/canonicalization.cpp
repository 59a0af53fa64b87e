// Canonicalisation of URL Pattern component text and the processing of init
// records.

#include "base/url_pattern/canonicalization.h"

#include "base/percent_encoding.h"
#include "base/url_pattern/pattern_parser.h"
#include "base/url_pattern/text.h"

#include <algorithm>

namespace casement::url_pattern_internals {

// https://urlpattern.spec.whatwg.org/#canonicalize-a-protocol
ErrorOr<std::string> canonicalize_protocol(std::string_view value)
{
    // 1. If value is the empty string, return value.
    if (value.empty())
        return std::string();
    // 2. Let parseResult be the result of running the basic URL parser given
    //    value followed by "://dummy.invalid/".
    auto url = Url::parse(std::string(value) + "://dummy.invalid/");
    // 3. If parseResult is failure, then throw a TypeError.
    if (url.is_error())
        return invalid("\"" + std::string(value) + "\" is not a valid protocol");
    // 4. Return parseResult's scheme.
    return url.value().scheme();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-username
// and https://urlpattern.spec.whatwg.org/#canonicalize-a-password: setting
// either on a URL percent-encodes it with the userinfo percent-encode set.
ErrorOr<std::string> canonicalize_userinfo(std::string_view value)
{
    return percent_encode(value, PercentEncodeSet::Userinfo);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hostname
// The reader has no state override, so the hostname state's work is done
// here: the text up to a "/", "?", "#" or "\" is the host; a ":" outside
// brackets is refused.
ErrorOr<std::string> canonicalize_hostname(std::string_view value)
{
    if (value.empty())
        return std::string();
    std::string text = without_tabs_and_newlines(value);
    bool inside_brackets = false;
    size_t end = 0;
    for (; end < text.size(); ++end) {
        char c = text[end];
        if (c == ':' && !inside_brackets)
            return invalid("the hostname \"" + text + "\" holds a \":\"");
        if (c == '/' || c == '?' || c == '#' || c == '\\')
            break;
        if (c == '[')
            inside_brackets = true;
        else if (c == ']')
            inside_brackets = false;
    }
    text.resize(end);
    if (text.empty())
        return invalid("empty hostname");
    // The URL reader would take "@" as the end of user information.
    if (text.find('@') != std::string::npos)
        return invalid("the hostname \"" + text + "\" holds a \"@\"");
    auto url = Url::parse("https://" + text + "/");
    if (!url.is_error())
        return url.value().hostname();
    auto decoded = percent_decode(text);
    if (std::any_of(decoded.begin(), decoded.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        // The reader refuses every non-ASCII name. Tell a name that would be
        // invalid anyway (its ASCII part is) from one it cannot map.
        std::string ascii_stand_in;
        for (char c : decoded)
            ascii_stand_in += static_cast<unsigned char>(c) >= 0x80 ? 'a' : c;
        if (!Url::parse("https://" + percent_encode(ascii_stand_in, PercentEncodeSet::Component) + "/").is_error())
            return unsupported("internationalised host name \"" + text + "\"");
    }
    return invalid("\"" + text + "\" is not a valid hostname: " + url.error().message());
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-ipv6-hostname
ErrorOr<std::string> canonicalize_ipv6_hostname(std::string_view value)
{
    // 1. Let result be the empty string.
    std::string result;
    // 2. For each code point in value:
    for (char c : value) {
        // 2.1. If it is not an ASCII hex digit, "[", "]" or ":", then throw a
        //      TypeError.
        if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':')
            return invalid("the IPv6 hostname \"" + std::string(value) + "\" holds an invalid character");
        // 2.2. Append code point, ASCII lowercased, to result.
        result += to_ascii_lower(c);
    }
    // 3. Return result.
    return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-port
// The port as the port state reads it with a state override: the leading
// digits, without the scheme's default port when `protocol` names one.
ErrorOr<std::string> canonicalize_port(std::string_view value, std::optional<std::string_view> protocol)
{
    if (value.empty())
        return std::string();
    std::string text = without_tabs_and_newlines(value);
    uint32_t port = 0;
    size_t digits = 0;
    while (digits < text.size() && is_ascii_digit(text[digits])) {
        port = port * 10 + static_cast<uint32_t>(text[digits] - '0');
        if (port > 65535)
            return invalid("the port \"" + text + "\" is out of range");
        ++digits;
    }
    if (digits == 0)
        return invalid("the port \"" + text + "\" is not a number");
    if (protocol && Url::default_port_for_scheme(*protocol) == port)
        return std::string();
    return std::to_string(port);
}

ErrorOr<std::string> canonicalize_port_without_protocol(std::string_view value)
{
    return canonicalize_port(value);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-pathname
// The path of a special URL. The text may be a piece of a pathname that
// does not begin with "/"; "/-" stands in front of it so that the reader
// neither adds a slash nor takes a leading "." for a dot segment. Without
// a state override the text is parsed as a whole URL after a dummy origin.
ErrorOr<std::string> canonicalize_pathname(std::string_view value)
{
    if (value.empty())
        return std::string();
    bool leading_slash = value[0] == '/';
    std::string url_text = "https://dummy.invalid";
    if (!leading_slash)
        url_text += "/-";
    // In a whole URL "?" and "#" would end the path, and spaces at the end
    // would be trimmed; the path writes all of them as "%XX" anyway.
    constexpr char hex_digits[] = "0123456789ABCDEF";
    for (char c : without_tabs_and_newlines(value)) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '?' || c == '#' || byte <= 0x20) {
            url_text += '%';
            url_text += hex_digits[byte >> 4];
            url_text += hex_digits[byte & 0xF];
        } else {
            url_text += c;
        }
    }
    auto url = Url::parse(url_text);
    if (url.is_error())
        return invalid("\"" + std::string(value) + "\" is not a valid pathname");
    auto pathname = url.value().pathname();
    if (leading_slash)
        return pathname;
    // Dot segments can take the stand-in away too ("../.." leaves "/").
    return pathname.size() >= 2 ? pathname.substr(2) : std::string();
}

// https://urlpattern.spec.whatwg.org/#canonicalize-an-opaque-pathname
// The path of a URL such as "data:text/plain,x": the opaque path state's
// work, up to a "?" or "#", with controls and non-ASCII bytes encoded.
ErrorOr<std::string> canonicalize_opaque_pathname(std::string_view value)
{
    std::string text = without_tabs_and_newlines(value);
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '?' || c == '#')
            break;
        if (c == ' ' && i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '#'))
            result += "%20";
        else
            append_percent_encoded(result, std::string_view(&c, 1), PercentEncodeSet::C0Control);
    }
    return result;
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-search
// The query state's work for a special URL.
ErrorOr<std::string> canonicalize_search(std::string_view value)
{
    return percent_encode(without_tabs_and_newlines(value), PercentEncodeSet::SpecialQuery);
}

// https://urlpattern.spec.whatwg.org/#canonicalize-a-hash
// The fragment state's work.
ErrorOr<std::string> canonicalize_hash(std::string_view value)
{
    return percent_encode(without_tabs_and_newlines(value), PercentEncodeSet::Fragment);
}

namespace {

// https://urlpattern.spec.whatwg.org/#process-a-base-url-string
std::string process_base_url_string(std::string_view input, InitType type)
{
    return type == InitType::Pattern ? escape_pattern_string(input) : std::string(input);
}

// https://urlpattern.spec.whatwg.org/#is-an-absolute-pathname
bool is_absolute_pathname(std::string_view input, InitType type)
{
    // 1. If input is the empty string, then return false.
    if (input.empty())
        return false;
    // 2. If input[0] is "/", then return true.
    if (input[0] == '/')
        return true;
    // 3. If type is "url", then return false.
    // 4. If input's code point length is less than 2, then return false.
    if (type == InitType::Url || input.size() < 2)
        return false;
    // 5.-7. Return true if input starts with "\/" or "{/", false otherwise.
    return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

} // namespace

// https://urlpattern.spec.whatwg.org/#process-a-urlpatterninit
// `result` holds the given component values (steps 1-9).
ErrorOr<UrlPatternInit> process_init(UrlPatternInit const& init, InitType type, UrlPatternInit result)
{
    // 10. Let baseURL be null.
    std::optional<Url> base_url;
    // 11. If init's baseURL exists: parse it, and take each component from
    //     it that init specifies nothing at least as specific as.
    if (init.base_url) {
        auto parsed = Url::parse(*init.base_url);
        if (parsed.is_error())
            return invalid("the base URL \"" + *init.base_url + "\" does not parse: " + parsed.error().message());
        base_url = parsed.release_value();
        auto const& base = *base_url;
        if (!init.protocol)
            result.protocol = process_base_url_string(base.scheme(), type);
        if (type != InitType::Pattern && !init.protocol && !init.hostname && !init.port && !init.username)
            result.username = process_base_url_string(base.username(), type);
        if (type != InitType::Pattern && !init.protocol && !init.hostname && !init.port && !init.username && !init.password)
            result.password = process_base_url_string(base.password(), type);
        if (!init.protocol && !init.hostname)
            result.hostname = process_base_url_string(base.has_host() ? base.hostname() : std::string(), type);
        if (!init.protocol && !init.hostname && !init.port)
            result.port = base.port_number() ? std::to_string(*base.port_number()) : std::string();
        if (!init.protocol && !init.hostname && !init.port && !init.pathname)
            result.pathname = process_base_url_string(base.pathname(), type);
        if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search)
            result.search = process_base_url_string(base.query().value_or(std::string()), type);
        if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search && !init.hash)
            result.hash = process_base_url_string(base.fragment().value_or(std::string()), type);
    }
    // 12.-21. Process each component init gives; a "url" init has its
    //        components canonicalised, a "pattern" init keeps them.
    bool canonicalize = type == InitType::Url;
    if (init.protocol) {
        std::string_view stripped = *init.protocol;
        if (stripped.ends_with(':'))
            stripped.remove_suffix(1);
        result.protocol = canonicalize ? TRY(canonicalize_protocol(stripped)) : std::string(stripped);
    }
    if (init.username)
        result.username = canonicalize ? TRY(canonicalize_userinfo(*init.username)) : *init.username;
    if (init.password)
        result.password = canonicalize ? TRY(canonicalize_userinfo(*init.password)) : *init.password;
    if (init.hostname)
        result.hostname = canonicalize ? TRY(canonicalize_hostname(*init.hostname)) : *init.hostname;
    std::string result_protocol = result.protocol.value_or(std::string());
    if (init.port)
        result.port = canonicalize ? TRY(canonicalize_port(*init.port, result_protocol)) : *init.port;
    // 18. If init's pathname exists: a relative pathname is resolved
    //     against the base URL's path up to its last "/", then processed.
    if (init.pathname) {
        std::string pathname = *init.pathname;
        if (base_url && !base_url->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
            std::string base_path = process_base_url_string(base_url->pathname(), type);
            auto slash = base_path.rfind('/');
            if (slash != std::string::npos)
                pathname = base_path.substr(0, slash + 1) + pathname;
        }
        if (canonicalize) {
            if (result_protocol.empty() || Url::is_special_scheme(result_protocol))
                pathname = TRY(canonicalize_pathname(pathname));
            else
                pathname = TRY(canonicalize_opaque_pathname(pathname));
        }
        result.pathname = std::move(pathname);
    }
    if (init.search) {
        std::string_view stripped = *init.search;
        if (stripped.starts_with('?'))
            stripped.remove_prefix(1);
        result.search = canonicalize ? TRY(canonicalize_search(stripped)) : std::string(stripped);
    }
    if (init.hash) {
        std::string_view stripped = *init.hash;
        if (stripped.starts_with('#'))
            stripped.remove_prefix(1);
        result.hash = canonicalize ? TRY(canonicalize_hash(stripped)) : std::string(stripped);
    }
    return result;
}

std::optional<std::string>& field_of(UrlPatternInit& init, UrlPattern::Component component)
{
    switch (component) {
    case UrlPattern::Component::Protocol:
        return init.protocol;
    case UrlPattern::Component::Username:
        return init.username;
    case UrlPattern::Component::Password:
        return init.password;
    case UrlPattern::Component::Hostname:
        return init.hostname;
    case UrlPattern::Component::Port:
        return init.port;
    case UrlPattern::Component::Pathname:
        return init.pathname;
    case UrlPattern::Component::Search:
        return init.search;
    case UrlPattern::Component::Hash:
        break;
    }
    return init.hash;
}

// https://urlpattern.spec.whatwg.org/#hostname-pattern-is-an-ipv6-address
bool hostname_pattern_is_ipv6_address(std::string_view input)
{
    if (input.size() < 2)
        return false;
    return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

} // namespace casement::url_pattern_internals
