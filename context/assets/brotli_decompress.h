#pragma once

// Decompression of the Brotli streams (RFC 7932) that hold the embedded
// assets.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace casement {

// Decodes one complete Brotli stream, streaming it through a 4,096-byte
// input window and a 4,096-byte output buffer. Returns nothing when the
// stream is malformed, ends early or is followed by extra bytes.
std::optional<std::vector<uint8_t>> brotli_decompress(std::span<uint8_t const> compressed);

} // namespace casement
