// Page addresses: an "Origin" header, a posting document's address, an
// address to open. Parses the input alone and against a base, and checks
// that a parsed URL's serialisation parses again to the same URL.

#include "base/url.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view input(reinterpret_cast<char const*>(data), size);
    auto parsed = casement::Url::parse(input);
    if (!parsed.is_error()) {
        auto const& url = parsed.value();
        (void)url.origin();
        (void)url.host();
        (void)url.port_or_default();
        auto href = url.href();
        auto again = casement::Url::parse(href);
        if (again.is_error() || again.value().href() != href)
            abort();
    }
    static auto const base = casement::Url::parse("https://dev.quillet.norvane-apps.com/a/b?c#d");
    auto relative = casement::Url::parse(input, &base.value());
    if (!relative.is_error())
        (void)relative.value().href();
    return 0;
}
