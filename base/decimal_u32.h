#pragma once

// Reads the decimal ids the page sends as text (channel ids, data ids).

#include <cstdint>
#include <optional>
#include <string_view>

namespace casement {

// An unsigned 32-bit decimal number: ASCII digits only, at least one, with an
// optional leading "+". Leading zeros are allowed; signs other than "+",
// spaces and values above 4294967295 are refused.
std::optional<uint32_t> parse_u32_decimal(std::string_view text);

} // namespace casement
