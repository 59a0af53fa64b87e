#pragma once

// Z85 (ZeroMQ RFC 32) text encoding of binary data in blocks of four bytes.

#include "base/error.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

// Fails when the input length is not a multiple of 4.
ErrorOr<std::string> z85_encode(std::span<uint8_t const> bytes);
// Fails when the length is not a multiple of 5, on a character outside the
// alphabet, or on a block whose value exceeds 32 bits.
ErrorOr<std::vector<uint8_t>> z85_decode(std::string_view text);

} // namespace casement
