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

    // https://urlpattern.spec.whatwg.org/#tokenize
    ErrorOr<std::vector<Token>> run()
    {
        // 4. While tokenizer's index is less than input's length:
        while (m_index < m_input.size()) {
            // 4.1. Run seek and get the next code point given tokenizer's index.
            seek_and_get_next_code_point(m_index);
            char c = m_input[m_index];
            // 4.2. If the code point is "*", add an "asterisk" token.
            if (c == '*') {
                add_token_with_default_position_and_length(TokenType::Asterisk);
            }
            // 4.3. If the code point is "+" or "?", add an "other-modifier" token.
            else if (c == '+' || c == '?') {
                add_token_with_default_position_and_length(TokenType::OtherModifier);
            }
            // 4.4. If the code point is "\": a tokenizing error at the end of
            //      input, otherwise an "escaped-char" token of the next code point.
            else if (c == '\\') {
                if (m_next_index == m_input.size()) {
                    TRY(tokenizing_error(m_next_index, m_index, "a pattern ends in \"\\\""));
                    continue;
                }
                size_t escaped_index = m_next_index;
                get_next_code_point();
                add_token_with_default_length(TokenType::EscapedChar, m_next_index, escaped_index);
            }
            // 4.5. If the code point is "{", add an "open" token.
            else if (c == '{') {
                add_token_with_default_position_and_length(TokenType::Open);
            }
            // 4.6. If the code point is "}", add a "close" token.
            else if (c == '}') {
                add_token_with_default_position_and_length(TokenType::Close);
            }
            // 4.7. If the code point is ":", read a name.
            else if (c == ':') {
                TRY(read_name());
            }
            // 4.8. If the code point is "(", read a regular expression.
            else if (c == '(') {
                TRY(read_regexp());
            }
            // 4.9. Add a "char" token.
            else {
                add_token_with_default_position_and_length(TokenType::Char);
            }
        }
        // 5. Add an "end" token at tokenizer's index.
        add_token_with_default_length(TokenType::End, m_index, m_index);
        // 6. Return tokenizer's token list.
        return std::move(m_tokens);
    }

private:
    // Step 4.7 of https://urlpattern.spec.whatwg.org/#tokenize: the name after ":".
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

    // Step 4.8 of https://urlpattern.spec.whatwg.org/#tokenize: the regular expression in "(...)",
    // which may hold only ASCII and no capturing group.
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

    // https://urlpattern.spec.whatwg.org/#get-the-next-code-point
    void get_next_code_point()
    {
        m_code_point = decode_at(m_input, m_next_index);
        m_next_index += m_code_point.length;
    }

    // https://urlpattern.spec.whatwg.org/#seek-and-get-the-next-code-point
    void seek_and_get_next_code_point(size_t index)
    {
        m_next_index = index;
        get_next_code_point();
    }

    // https://urlpattern.spec.whatwg.org/#add-a-token
    void add_token(TokenType type, size_t next_position, size_t value_position, size_t value_length)
    {
        m_tokens.push_back({ type, m_index, m_input.substr(value_position, value_length) });
        m_index = next_position;
    }

    // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-length
    void add_token_with_default_length(TokenType type, size_t next_position, size_t value_position)
    {
        add_token(type, next_position, value_position, next_position - value_position);
    }

    // https://urlpattern.spec.whatwg.org/#add-a-token-with-default-position-and-length
    void add_token_with_default_position_and_length(TokenType type) { add_token_with_default_length(type, m_next_index, m_index); }

    // https://urlpattern.spec.whatwg.org/#process-a-tokenizing-error
    ErrorOr<void> tokenizing_error(size_t next_position, size_t value_position, std::string_view what)
    {
        // 1. If tokenizer's policy is "strict", then throw a TypeError.
        if (m_policy == TokenizePolicy::Strict)
            return invalid(what);
        // 3. Add an "invalid-char" token with default length.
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
