#pragma once

// Writing JSON values into page scripts. JSON text is itself a JavaScript
// expression, but the engine parses large object and array literals much more
// slowly than it runs JSON.parse over a string, so large ones are wrapped.

#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

namespace casement {

// Object and array texts up to this many bytes are written as literals.
inline constexpr size_t kLongestLiteralJsonText = 10240;
// A JSON.parse expression must stay shorter than this; it is the engine's
// limit on the length of one string.
inline constexpr size_t kJsonParseExpressionLimit = (size_t { 1 } << 30) - 2;

// "JSON.parse('" + the text with a backslash before every backslash and every
// single quote + "')". The text is expected to be JSON; it is not checked.
std::string json_parse_expression(std::string_view json_text);

// The length json_parse_expression(json_text) will have, without building it.
size_t json_parse_expression_length(std::string_view json_text);

// Whether an object literal written as `json_text` could name "__proto__",
// directly or through an escape.
bool may_name_the_prototype(std::string_view json_text);

// The expression that stands for `json_text` in a script: the text itself,
// or its JSON.parse form when it is an object or array text longer than
// kLongestLiteralJsonText or one that may name "__proto__" (so that the page
// receives the same data as JSON.parse would give it), and that form stays
// within the limit.
std::string json_data_expression(std::string_view json_text);

// Compact JSON text of a value. Fails (with the JSON writer's message) when a
// string in the value is not valid UTF-8.
ErrorOr<std::string> to_json_text(nlohmann::json const& value);

// The bytes as a JSON array of numbers, e.g. "[0,255,7]".
std::string byte_array_json(std::span<uint8_t const> bytes);

} // namespace casement
