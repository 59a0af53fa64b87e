// The tokenizer of URL Pattern strings, in strict and lenient policies.

#include "base/url_pattern/tokenizer.h"

#include "base/url_pattern/text.h"

namespace casement::url_pattern_internals {

namespace {

class Tokenizer {
public:
    Tokenizer(std::string_view input, TokenizePolicy policy)
        : m_input(input)
        , m_policy(policy)
    {
    }

    ErrorOr<std::vector<Token>> run()
    {
        while (m_index < m_input.size()) {
            seek_and_get_next_code_point(m_index);
            char c = m_input[m_index];
            if (c == '*') {
                add_token_with_default_position_and_length(TokenType::Asterisk);
            } else if (c == '+' || c == '?') {
                add_token_with_default_position_and_length(TokenType::OtherModifier);
            } else if (c == '\\') {
                if (m_next_index == m_input.size()) {
                    TRY(tokenizing_error(m_next_index, m_index, "a pattern ends in \"\\\""));
                    continue;
                }
                size_t escaped_index = m_next_index;
                get_next_code_point();
                add_token_with_default_length(TokenType::EscapedChar, m_next_index, escaped_index);
            } else if (c == '{') {
                add_token_with_default_position_and_length(TokenType::Open);
            } else if (c == '}') {
                add_token_with_default_position_and_length(TokenType::Close);
            } else if (c == ':') {
                TRY(read_name());
            } else if (c == '(') {
                TRY(read_regexp());
            } else {
                add_token_with_default_position_and_length(TokenType::Char);
            }
        }
        add_token_with_default_length(TokenType::End, m_index, m_index);
        return std::move(m_tokens);
    }

private:
    ErrorOr<void> read_name()
    {
        size_t name_position = m_next_index;
        size_t name_start = name_position;
        while (name_position < m_input.size()) {
            seek_and_get_next_code_point(name_position);
            bool valid = TRY(is_valid_name_code_point(m_code_point, name_position == name_start));
            if (!valid)
                break;
            name_position = m_next_index;
        }
        if (name_position <= name_start)
            return tokenizing_error(name_start, m_index, "\":\" is not followed by a group name");
        add_token_with_default_length(TokenType::Name, name_position, name_start);
        return {};
    }

    ErrorOr<void> read_regexp()
    {
        size_t depth = 1;
        size_t regexp_position = m_next_index;
        size_t regexp_start = regexp_position;
        while (regexp_position < m_input.size()) {
            seek_and_get_next_code_point(regexp_position);
            if (m_code_point.value >= 0x80)
                return tokenizing_error(regexp_start, m_index, "a regular expression holds a non-ASCII character");
            char c = static_cast<char>(m_code_point.value);
            if (regexp_position == regexp_start && c == '?')
                return tokenizing_error(regexp_start, m_index, "a regular expression begins with \"?\"");
            if (c == '\\') {
                if (regexp_position == m_input.size() - 1)
                    return tokenizing_error(regexp_start, m_index, "a regular expression ends in \"\\\"");
                get_next_code_point();
                if (m_code_point.value >= 0x80)
                    return tokenizing_error(regexp_start, m_index, "a regular expression holds a non-ASCII character");
                regexp_position = m_next_index;
                continue;
            }
            if (c == ')') {
                --depth;
                if (depth == 0) {
                    regexp_position = m_next_index;
                    break;
                }
            } else if (c == '(') {
                ++depth;
                if (regexp_position == m_input.size() - 1)
                    return tokenizing_error(regexp_start, m_index, "a regular expression is not closed");
                size_t temporary_position = m_next_index;
                get_next_code_point();
                if (m_code_point.value != '?')
                    return tokenizing_error(regexp_start, m_index, "a regular expression holds a capturing group");
                m_next_index = temporary_position;
            }
            regexp_position = m_next_index;
        }
        if (depth != 0)
            return tokenizing_error(regexp_start, m_index, "a regular expression is not closed");
        size_t regexp_length = regexp_position - regexp_start - 1;
        if (regexp_length == 0)
            return tokenizing_error(regexp_start, m_index, "a regular expression is empty");
        add_token(TokenType::Regexp, regexp_position, regexp_start, regexp_length);
        return {};
    }

    void get_next_code_point()
    {
        m_code_point = decode_at(m_input, m_next_index);
        m_next_index += m_code_point.length;
    }

    void seek_and_get_next_code_point(size_t index)
    {
        m_next_index = index;
        get_next_code_point();
    }

    void add_token(TokenType type, size_t next_position, size_t value_position, size_t value_length)
    {
        m_tokens.push_back({ type, m_index, m_input.substr(value_position, value_length) });
        m_index = next_position;
    }

    void add_token_with_default_length(TokenType type, size_t next_position, size_t value_position)
    {
        add_token(type, next_position, value_position, next_position - value_position);
    }

    void add_token_with_default_position_and_length(TokenType type) { add_token_with_default_length(type, m_next_index, m_index); }

    ErrorOr<void> tokenizing_error(size_t next_position, size_t value_position, std::string_view what)
    {
        if (m_policy == TokenizePolicy::Strict)
            return invalid(what);
        add_token_with_default_length(TokenType::InvalidChar, next_position, value_position);
        return {};
    }

    std::string_view m_input;
    TokenizePolicy m_policy;
    std::vector<Token> m_tokens;
    size_t m_index { 0 };
    size_t m_next_index { 0 };
    CodePoint m_code_point { 0, 0 };
};

} // namespace

ErrorOr<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy)
{
    return Tokenizer(input, policy).run();
}

} // namespace casement::url_pattern_internals
