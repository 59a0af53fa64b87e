#include "base/shell_glob.h"
#include "base/utf8.h"

namespace casement {

namespace {

struct DecodedChar {
    char32_t value;
    size_t length;
};

// Reads one UTF-8 sequence. A byte that does not start a valid sequence is
// one character of its own, mapped above the Unicode range so that it only
// ever equals the same stray byte.
DecodedChar decode_at(std::string_view text, size_t position)
{
    if (auto sequence = decode_utf8_at(text, position))
        return { sequence->code_point, sequence->length };
    return { 0x110000u + static_cast<unsigned char>(text[position]), 1 };
}

// Reads the bracket expression that starts at `open` (the "["). Returns the
// position after its "]", or npos when it is not terminated.
size_t read_bracket(std::string_view pattern, size_t open, ShellGlob::Token& token)
{
    size_t position = open + 1;
    if (position < pattern.size() && pattern[position] == '!') {
        token.negated = true;
        ++position;
    }
    bool first = true;
    while (position < pattern.size()) {
        if (pattern[position] == ']' && !first)
            return position + 1;
        first = false;
        auto low = decode_at(pattern, position);
        position += low.length;
        // "a-z" is a range unless the "-" is the last member ("[a-]").
        if (position + 1 < pattern.size() && pattern[position] == '-' && pattern[position + 1] != ']') {
            auto high = decode_at(pattern, position + 1);
            position += 1 + high.length;
            token.ranges.push_back({ low.value, high.value });
        } else {
            token.ranges.push_back({ low.value, low.value });
        }
    }
    return std::string_view::npos;
}

bool token_matches(ShellGlob::Token const& token, char32_t c)
{
    switch (token.kind) {
    case ShellGlob::Token::Kind::Literal:
        return token.literal == c;
    case ShellGlob::Token::Kind::AnyChar:
        return true;
    case ShellGlob::Token::Kind::Set: {
        bool in_set = false;
        for (auto const& range : token.ranges) {
            if (c >= range.first && c <= range.last) {
                in_set = true;
                break;
            }
        }
        return in_set != token.negated;
    }
    case ShellGlob::Token::Kind::AnyRun:
        break;
    }
    return false;
}

} // namespace

ErrorOr<ShellGlob> ShellGlob::compile(std::string_view pattern)
{
    ShellGlob glob;
    glob.m_source = std::string(pattern);
    size_t position = 0;
    while (position < pattern.size()) {
        char c = pattern[position];
        if (c == '*') {
            if (glob.m_tokens.empty() || glob.m_tokens.back().kind != Token::Kind::AnyRun)
                glob.m_tokens.push_back({ Token::Kind::AnyRun });
            ++position;
            continue;
        }
        if (c == '?') {
            glob.m_tokens.push_back({ Token::Kind::AnyChar });
            ++position;
            continue;
        }
        if (c == '[') {
            Token set { Token::Kind::Set };
            size_t end = read_bracket(pattern, position, set);
            if (end != std::string_view::npos) {
                glob.m_tokens.push_back(std::move(set));
                position = end;
                continue;
            }
            // Unterminated: the "[" stands for itself.
        }
        auto decoded = decode_at(pattern, position);
        glob.m_tokens.push_back({ Token::Kind::Literal, false, decoded.value });
        position += decoded.length;
    }
    return glob;
}

bool ShellGlob::matches(std::string_view text) const
{
    // Iterative matcher: on a mismatch, let the most recent "*" swallow one
    // more character and retry from just after it. Earlier stars never need
    // revisiting, so the work stays within pattern length times text length.
    size_t token_index = 0;
    size_t position = 0;
    size_t star_token = SIZE_MAX;
    size_t star_position = 0;
    while (position < text.size()) {
        if (token_index < m_tokens.size()) {
            auto const& token = m_tokens[token_index];
            if (token.kind == Token::Kind::AnyRun) {
                star_token = ++token_index;
                star_position = position;
                continue;
            }
            auto decoded = decode_at(text, position);
            if (token_matches(token, decoded.value)) {
                ++token_index;
                position += decoded.length;
                continue;
            }
        }
        if (star_token == SIZE_MAX)
            return false;
        star_position += decode_at(text, star_position).length;
        position = star_position;
        token_index = star_token;
    }
    while (token_index < m_tokens.size() && m_tokens[token_index].kind == Token::Kind::AnyRun)
        ++token_index;
    return token_index == m_tokens.size();
}

} // namespace casement
