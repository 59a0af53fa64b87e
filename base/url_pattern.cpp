// The public URL Pattern API: creating a pattern from an init record or a
// constructor string, and testing URLs and component values against it. The
// stages it builds on live in base/url_pattern/.

#include "base/url_pattern.h"

#include "base/url_pattern/canonicalization.h"
#include "base/url_pattern/constructor_string_parser.h"
#include "base/url_pattern/matching.h"
#include "base/url_pattern/pattern_parser.h"
#include "base/url_pattern/text.h"

#include <array>
#include <charconv>

namespace casement {

using namespace url_pattern_internals;

namespace {

constexpr size_t kComponentCount = 8;

size_t index_of(UrlPattern::Component component)
{
    return static_cast<size_t>(component);
}

} // namespace

struct UrlPattern::Compiled {
    std::array<CompiledComponent, kComponentCount> components;
};

ErrorOr<UrlPatternInit> UrlPattern::parse_constructor_string(std::string_view input)
{
    return url_pattern_internals::parse_constructor_string(input);
}

// https://urlpattern.spec.whatwg.org/#url-pattern-create
// From an init record: steps 4 on.
ErrorOr<UrlPattern> UrlPattern::create(UrlPatternInit const& init, UrlPatternOptions options)
{
    // 4. Let processedInit be the result of processing init as a pattern.
    auto processed = TRY(process_init(init, InitType::Pattern, {}));
    // 5. For each component absent from processedInit, set it to "*".
    for (size_t i = 0; i < kComponentCount; ++i) {
        auto& field = field_of(processed, static_cast<Component>(i));
        if (!field)
            field = "*";
    }
    // 6. If the protocol is a special scheme and the port is its default
    //    port, set the port to the empty string.
    auto default_port = Url::is_special_scheme(*processed.protocol) ? Url::default_port_for_scheme(*processed.protocol) : std::nullopt;
    if (default_port && *processed.port == std::to_string(*default_port))
        processed.port = std::string();

    auto compiled = std::make_shared<Compiled>();
    auto& components = compiled->components;
    auto compile = [&](Component component, EncodingCallback encode, ParseOptions const& parse_options) -> ErrorOr<void> {
        components[index_of(component)] = TRY(compile_component(*field_of(processed, component), encode, parse_options));
        return {};
    };
    ParseOptions case_options = kDefaultOptions;
    case_options.ignore_case = options.ignore_case;
    ParseOptions path_options = kPathnameOptions;
    path_options.ignore_case = options.ignore_case;

    // 8.-10. Compile the protocol, username and password components.
    TRY(compile(Component::Protocol, canonicalize_protocol, kDefaultOptions));
    TRY(compile(Component::Username, canonicalize_userinfo, kDefaultOptions));
    TRY(compile(Component::Password, canonicalize_userinfo, kDefaultOptions));
    // 11.-12. Compile the hostname as an IPv6 address or as a host name.
    if (hostname_pattern_is_ipv6_address(*processed.hostname))
        TRY(compile(Component::Hostname, canonicalize_ipv6_hostname, kHostnameOptions));
    else
        TRY(compile(Component::Hostname, canonicalize_hostname, kHostnameOptions));
    // 13. Compile the port component.
    TRY(compile(Component::Port, canonicalize_port_without_protocol, kDefaultOptions));
    // 15. If the protocol component matches a special scheme, compile the
    //     pathname with the pathname options;
    // 16. otherwise as an opaque pathname with the default options.
    if (protocol_component_matches_special_scheme(components[index_of(Component::Protocol)]))
        TRY(compile(Component::Pathname, canonicalize_pathname, path_options));
    else
        TRY(compile(Component::Pathname, canonicalize_opaque_pathname, case_options));
    // 17.-18. Compile the search and hash components.
    TRY(compile(Component::Search, canonicalize_search, case_options));
    TRY(compile(Component::Hash, canonicalize_hash, case_options));
    return UrlPattern(std::move(compiled));
}

// https://urlpattern.spec.whatwg.org/#url-pattern-create
// From a constructor string: step 2.
ErrorOr<UrlPattern> UrlPattern::create(
    std::string_view constructor_string, std::optional<std::string_view> base_url, UrlPatternOptions options)
{
    // 2.1. Set init to the result of parsing the constructor string.
    auto init = TRY(parse_constructor_string(constructor_string));
    // 2.2. If baseURL is null and init's protocol does not exist, fail.
    if (!base_url && !init.protocol)
        return invalid("a pattern without a protocol needs a base URL");
    // 2.3. If baseURL is not null, set init's baseURL to it.
    if (base_url)
        init.base_url = std::string(*base_url);
    return create(init, options);
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match
// Given a URL: each component of the URL is matched against its compiled
// component (the standard's regular expressions; see matching.h).
bool UrlPattern::test(Url const& url) const
{
    auto const& c = m_compiled->components;
    auto passes = [&](Component component, auto&& read) {
        auto const& compiled = c[index_of(component)];
        // Skip building the input text when any text passes.
        return compiled.shape == Shape::MatchesAll || component_matches(compiled, read());
    };
    static std::string const empty;
    return passes(Component::Protocol, [&]() -> std::string const& { return url.scheme(); })
        && passes(Component::Username, [&]() -> std::string const& { return url.username(); })
        && passes(Component::Password, [&]() -> std::string const& { return url.password(); })
        && passes(Component::Hostname, [&]() -> std::string const& { return url.hostname(); })
        && passes(Component::Port,
            [&] {
                // At most five digits: no allocation.
                std::array<char, 8> digits {};
                auto port = url.port_number();
                size_t length = port
                    ? static_cast<size_t>(std::to_chars(digits.data(), digits.data() + digits.size(), *port).ptr - digits.data())
                    : 0;
                return std::string(digits.data(), length);
            })
        && passes(Component::Pathname, [&] { return url.pathname(); })
        && passes(Component::Search, [&]() -> std::string const& { return url.query() ? *url.query() : empty; })
        && passes(Component::Hash, [&]() -> std::string const& { return url.fragment() ? *url.fragment() : empty; });
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match
// Given a string and an optional base URL string: either failing to
// parse means no match.
bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base_url) const
{
    std::optional<Url> base;
    if (base_url) {
        auto parsed_base = Url::parse(*base_url);
        if (parsed_base.is_error())
            return false;
        base = parsed_base.release_value();
    }
    auto url = Url::parse(input, base ? &*base : nullptr);
    if (url.is_error())
        return false;
    return test(url.value());
}

// https://urlpattern.spec.whatwg.org/#url-pattern-match
// Given an init record, processed as a URL over empty components; a
// record that fails to process matches nothing.
bool UrlPattern::test(UrlPatternInit const& input) const
{
    UrlPatternInit empty_components;
    for (size_t i = 0; i < kComponentCount; ++i)
        field_of(empty_components, static_cast<Component>(i)) = std::string();
    auto processed = process_init(input, InitType::Url, std::move(empty_components));
    if (processed.is_error())
        return false;
    for (size_t i = 0; i < kComponentCount; ++i) {
        auto component = static_cast<Component>(i);
        if (!component_matches(m_compiled->components[i], *field_of(processed.value(), component)))
            return false;
    }
    return true;
}

std::string const& UrlPattern::pattern_text(Component component) const
{
    return m_compiled->components[index_of(component)].pattern_text;
}

} // namespace casement
