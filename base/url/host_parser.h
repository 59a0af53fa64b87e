#pragma once

// The host parser of URLs: domains (ASCII only), IPv4 and IPv6 addresses,
// and the opaque hosts of non-special schemes.

#include "base/error.h"

#include <string>
#include <string_view>

namespace casement::url_internals {

// Returns the serialised host: a domain, a dotted IPv4 address, a bracketed
// IPv6 address or (for non-special schemes) a percent-encoded opaque host.
ErrorOr<std::string> parse_host(std::string_view input, bool is_opaque);

} // namespace casement::url_internals
