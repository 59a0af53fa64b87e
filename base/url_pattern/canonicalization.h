#pragma once

// Canonicalisation of URL Pattern component text, as the URL reader would
// write it, and the processing of init records.

#include "base/error.h"
#include "base/url.h"
#include "base/url_pattern.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casement::url_pattern_internals {

ErrorOr<std::string> canonicalize_protocol(std::string_view value);
ErrorOr<std::string> canonicalize_userinfo(std::string_view value);
ErrorOr<std::string> canonicalize_hostname(std::string_view value);
ErrorOr<std::string> canonicalize_ipv6_hostname(std::string_view value);
ErrorOr<std::string> canonicalize_port(std::string_view value, std::optional<std::string_view> protocol = {});
ErrorOr<std::string> canonicalize_port_without_protocol(std::string_view value);
ErrorOr<std::string> canonicalize_pathname(std::string_view value);
ErrorOr<std::string> canonicalize_opaque_pathname(std::string_view value);
ErrorOr<std::string> canonicalize_search(std::string_view value);
ErrorOr<std::string> canonicalize_hash(std::string_view value);

enum class InitType : uint8_t { Pattern, Url };

ErrorOr<UrlPatternInit> process_init(UrlPatternInit const& init, InitType type, UrlPatternInit result);
std::optional<std::string>& field_of(UrlPatternInit& init, UrlPattern::Component component);
bool hostname_pattern_is_ipv6_address(std::string_view input);

} // namespace casement::url_pattern_internals
