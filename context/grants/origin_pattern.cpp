#include "context/grants/origin_pattern.h"

namespace casement {

namespace {

bool absent_or_empty(std::optional<std::string> const& component)
{
    return !component.has_value() || component->empty();
}

// Constructs afresh rather than assigning "*": GCC 12 reports a false
// -Wrestrict overlap for the assignment at -O2.
void make_wildcard(std::optional<std::string>& component)
{
    component.emplace(1, '*');
}

} // namespace

ErrorOr<OriginPattern> OriginPattern::compile(std::string_view source)
{
    auto parsed = UrlPattern::parse_constructor_string(source);
    if (parsed.is_error())
        return Error::invalid_input("origin pattern \"" + std::string(source) + "\": " + parsed.error().message());
    UrlPatternInit init = parsed.release_value();

    // An origin written without a port admits the scheme's default port only.
    if (init.hostname.has_value() && !init.port.has_value())
        init.port.emplace();

    if (absent_or_empty(init.search))
        make_wildcard(init.search);
    if (absent_or_empty(init.hash))
        make_wildcard(init.hash);
    // The parser reports a bare origin of a special scheme as pathname "/";
    // an origin admits every path below it.
    if (absent_or_empty(init.pathname) || *init.pathname == "/")
        make_wildcard(init.pathname);

    auto pattern = UrlPattern::create(init);
    if (pattern.is_error())
        return Error::invalid_input("origin pattern \"" + std::string(source) + "\": " + pattern.error().message());

    return OriginPattern(std::make_shared<Compiled const>(Compiled { std::string(source), pattern.release_value() }));
}

} // namespace casement
