// Origin patterns of the grants and patterns a page may pass: the pattern on
// the first line, an address to test against it on the second, a base
// address for relative patterns on the third.

#include "base/url_pattern.h"
#include "text_input.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    casement::fuzz::TextInput input(data, size);
    auto pattern_text = input.line();
    auto address = input.line();
    auto base = input.line();

    (void)casement::UrlPattern::parse_constructor_string(pattern_text);
    auto pattern = casement::UrlPattern::create(pattern_text, base.empty() ? std::nullopt : std::optional(base));
    if (pattern.is_error())
        return 0;
    (void)pattern.value().test(address);
    (void)pattern.value().test(casement::UrlPatternInit { .hostname = std::string(address), .pathname = std::string(address) });

    auto ignoring_case
        = casement::UrlPattern::create(pattern_text, base.empty() ? std::nullopt : std::optional(base), { .ignore_case = true });
    if (!ignoring_case.is_error())
        (void)ignoring_case.value().test(address);
    return 0;
}
