#pragma once

// A URL Pattern reader and matcher following the WHATWG URL Pattern standard,
// for the subset that origin grants use: fixed text, "*" full wildcards and
// named groups (":name", which stop at "." in the hostname and at "/" in the
// pathname), each optionally with a "?", "*" or "+" modifier, and "{...}"
// groups. A regular-expression group "(...)" is refused with an error that
// begins "unsupported URL pattern feature:", unless it spells exactly what a
// named group or "*" stands for. Group names must be ASCII identifiers, and
// host names must be ASCII (the URL reader does not map internationalised
// names); other names and hosts are refused the same way.
//
// Matching does not use regular expressions: each component compiles to a
// list of parts that a small automaton walks in time linear in the input.

#include "base/error.h"
#include "base/url.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace casement {

struct UrlPatternInit {
    std::optional<std::string> protocol {};
    std::optional<std::string> username {};
    std::optional<std::string> password {};
    std::optional<std::string> hostname {};
    std::optional<std::string> port {};
    std::optional<std::string> pathname {};
    std::optional<std::string> search {};
    std::optional<std::string> hash {};
    std::optional<std::string> base_url {};
};

struct UrlPatternOptions {
    // Fixed text of the pathname, search and hash matches in any ASCII case.
    bool ignore_case { false };
};

class UrlPattern {
public:
    enum class Component { Protocol, Username, Password, Hostname, Port, Pathname, Search, Hash };

    // Splits a constructor string ("https://example.com/*") into the
    // components it names, without compiling them. As the standard does, a
    // hostname without a port yields an empty port (the default port only).
    static ErrorOr<UrlPatternInit> parse_constructor_string(std::string_view input);

    // Compiles the components; absent ones match anything.
    static ErrorOr<UrlPattern> create(UrlPatternInit const& init, UrlPatternOptions options = {});
    // A relative constructor string needs `base_url`.
    static ErrorOr<UrlPattern> create(
        std::string_view constructor_string, std::optional<std::string_view> base_url = {}, UrlPatternOptions options = {});

    bool test(Url const& url) const;
    // An input that does not parse as a URL does not match.
    bool test(std::string_view input, std::optional<std::string_view> base_url = {}) const;
    // Tests separate component values (canonicalised as URL parts, missing
    // ones filled from `input.base_url` as the standard says); values that do
    // not canonicalise do not match.
    bool test(UrlPatternInit const& input) const;

    // The component's normalised pattern text, as the standard's getters show it.
    std::string const& pattern_text(Component) const;

    // Implementation-defined compiled form, shared by copies of a pattern.
    struct Compiled;

private:
    explicit UrlPattern(std::shared_ptr<Compiled const> compiled)
        : m_compiled(std::move(compiled))
    {
    }

    std::shared_ptr<Compiled const> m_compiled;
};

} // namespace casement
