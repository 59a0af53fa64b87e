#pragma once

// The constructor-string parser: splits a pattern such as
// "https://example.com/*" into the components it names.

#include "base/error.h"
#include "base/url_pattern.h"

#include <string_view>

namespace casement::url_pattern_internals {

ErrorOr<UrlPatternInit> parse_constructor_string(std::string_view input);

} // namespace casement::url_pattern_internals
