/*
 * Parses a media type in one pass from left to right, with no backtracking. Reader holds the
 * position; its methods move past what they accept, and parse() turns an empty token or a missing
 * delimiter into an error. A partly valid text gives no result: the first mistake ends the parse.
 */
#include "base/media_type.h"

#include "base/ascii.h"

namespace casement {

namespace {

bool is_token_char(char c)
{
    if (is_ascii_alphanumeric(c))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

bool is_whitespace(char c)
{
    return c == ' ' || c == '\t';
}

// Characters a quoted string may hold unescaped: tab, space, visible ASCII
// except '"' and '\', and bytes of the obsolete 0x80..0xFF range.
bool is_quoted_text_char(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and would fail the 0x20 test without
    // this cast.
    auto byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte != '"' && byte != '\\' && byte != 0x7F);
}

class Reader {
public:
    explicit Reader(std::string_view text)
        : m_text(text)
    {
    }

    bool at_end() const { return m_position >= m_text.size(); }
    // Has no bounds check, so callers test at_end() first.
    char peek() const { return m_text[m_position]; }
    bool consume(char c)
    {
        if (at_end() || peek() != c)
            return false;
        ++m_position;
        return true;
    }
    void skip_whitespace()
    {
        while (!at_end() && is_whitespace(peek()))
            ++m_position;
    }
    // Returns an empty view, without moving, when the next character is not a token character;
    // callers must test for that.
    std::string_view token()
    {
        size_t start = m_position;
        while (!at_end() && is_token_char(peek()))
            ++m_position;
        return m_text.substr(start, m_position - start);
    }
    // After the opening quote; fails on a missing closing quote.
    bool quoted_string(std::string& value)
    {
        while (!at_end()) {
            char c = m_text[m_position++];
            if (c == '"')
                return true;
            // A backslash is dropped and the character after it is taken literally, so a\"b inside
            // the quotes is stored as a"b. A backslash as the last character fails.
            if (c == '\\') {
                if (at_end())
                    return false;
                c = m_text[m_position++];
                if (!is_quoted_text_char(c) && c != '"' && c != '\\')
                    return false;
            } else if (!is_quoted_text_char(c)) {
                return false;
            }
            value += c;
        }
        return false;
    }

private:
    std::string_view m_text;
    size_t m_position { 0 };
};

Error invalid_media_type(std::string_view why)
{
    return Error::invalid_input("invalid media type: " + std::string(why));
}

} // namespace

ErrorOr<MediaType> MediaType::parse(std::string_view text)
{
    Reader reader(text);
    reader.skip_whitespace();

    MediaType media_type;
    media_type.type = reader.token();
    if (media_type.type.empty() || !reader.consume('/'))
        return invalid_media_type("expected type/subtype");
    media_type.subtype = reader.token();
    if (media_type.subtype.empty())
        return invalid_media_type("expected a subtype");

    // Whitespace is skipped here and around ";" but not beside "/" or "=", so "text/html ; a=b"
    // parses and "text / html" fails.
    reader.skip_whitespace();
    while (!reader.at_end()) {
        if (!reader.consume(';'))
            return invalid_media_type("expected ';' between parameters");
        reader.skip_whitespace();
        // Empty parameters (";;" or a trailing ";") are allowed.
        if (reader.at_end() || reader.peek() == ';')
            continue;
        std::string name(reader.token());
        if (name.empty() || !reader.consume('='))
            return invalid_media_type("expected a parameter name and '='");
        std::string value;
        // Only the quoted form can give an empty value: a="" is accepted and a= is refused.
        if (reader.consume('"')) {
            if (!reader.quoted_string(value))
                return invalid_media_type("unterminated quoted string");
        } else {
            value = reader.token();
            if (value.empty())
                return invalid_media_type("expected a parameter value");
        }
        // Repeated names are kept as separate entries in the order written.
        media_type.parameters.emplace_back(std::move(name), std::move(value));
        reader.skip_whitespace();
    }
    return media_type;
}

} // namespace casement
