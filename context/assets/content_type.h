#pragma once

// How the content type of a local asset response is chosen: first by the
// bytes' leading signature, then by the requested path's extension.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace casement {

// Recognises the bytes by their leading signature: common image, audio,
// video, archive, font, document and executable formats, and the text kinds
// HTML, XML and shell script.
std::optional<std::string_view> content_type_from_signature(std::span<uint8_t const> bytes);

// Maps the text after the last "." of `path` (the whole path when it has no
// "."); anything unknown is "text/html".
std::string_view content_type_from_extension(std::string_view path);

// The full rule: a ".svg" path goes straight to its extension; otherwise a
// recognised signature other than "text/plain" wins over the extension.
std::string_view content_type_for(std::span<uint8_t const> bytes, std::string_view path);

} // namespace casement
