#pragma once

// The tokenizer of URL Pattern strings: splits a pattern into names, groups,
// regular expressions, modifiers and plain characters.

#include "base/error.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace casement::url_pattern_internals {

enum class TokenType : uint8_t { Open, Close, Regexp, Name, Char, EscapedChar, OtherModifier, Asterisk, End, InvalidChar };
enum class TokenizePolicy : uint8_t { Strict, Lenient };

struct Token {
    TokenType type;
    size_t index; // byte offset of the token in the input
    std::string_view value; // view into the input
};

ErrorOr<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

} // namespace casement::url_pattern_internals
