#pragma once

// Reading and writing the JSON that crosses the bridge. Page input is
// hostile: nesting is bounded before the reader sees it (copying and writing
// a value recurse once per level), and every reader error becomes an error
// value carrying the reader's own message.

#include "base/error.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace casement {

// Arrays and objects nested deeper than this are refused.
inline constexpr size_t kMaxJsonNesting = 128;

ErrorOr<nlohmann::json> read_json(std::string_view text);

// The message of a JSON library exception without its "[json.exception.…] "
// prefix, e.g. "type must be string, but is number".
std::string json_error_text(nlohmann::json::exception const&);

// Compact JSON text; bytes that are not valid UTF-8 inside strings are
// written as U+FFFD instead of failing.
std::string write_json(nlohmann::json const&);

} // namespace casement
