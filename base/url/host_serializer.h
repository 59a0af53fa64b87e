#pragma once

// The serialisations of IP addresses in a URL's host. A domain or opaque
// host is kept as the parser wrote it, so only addresses need writing.

#include <array>
#include <cstdint>
#include <string>

namespace casement::url_internals {

// The eight 16-bit pieces of an IPv6 address, most significant first.
using Ipv6Address = std::array<uint16_t, 8>;

std::string serialize_ipv4(uint32_t address);
std::string serialize_ipv6(Ipv6Address const& address);

} // namespace casement::url_internals
