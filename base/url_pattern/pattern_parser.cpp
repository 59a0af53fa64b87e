// The pattern parser of URL Pattern components and the generation of the
// normalised pattern string from a part list.

#include "base/url_pattern/pattern_parser.h"

#include "base/url_pattern/text.h"
#include "base/url_pattern/tokenizer.h"

namespace casement::url_pattern_internals {

namespace {

// https://urlpattern.spec.whatwg.org/#escape-a-regexp-string
std::string escape_regexp_string(std::string_view input)
{
    std::string result;
    for (char c : input) {
        if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos)
            result += '\\';
        result += c;
    }
    return result;
}

} // namespace

// https://urlpattern.spec.whatwg.org/#generate-a-segment-wildcard-regexp
std::string segment_wildcard_regexp(ParseOptions const& options)
{
    return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

namespace {

class PatternParser {
public:
    PatternParser(ParseOptions const& options, EncodingCallback encode)
        : m_options(options)
        , m_encode(encode)
        , m_segment_wildcard_regexp(segment_wildcard_regexp(options))
    {
    }

    // https://urlpattern.spec.whatwg.org/#parse-a-pattern-string
    ErrorOr<std::vector<Part>> parse(std::string_view input)
    {
        // 2. Set parser's token list to the result of tokenizing input
        //    strictly.
        m_tokens = TRY(tokenize(input, TokenizePolicy::Strict));
        // 3. While parser's index is less than its token list's size:
        while (m_index < m_tokens.size()) {
            // 3.1.-3.3. Try to consume "<prefix char><name><regexp>".
            auto const* char_token = try_consume(TokenType::Char);
            auto const* name_token = try_consume(TokenType::Name);
            auto const* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
            // 3.4. If there is a matching group, add its part at once.
            if (name_token || regexp_or_wildcard_token) {
                std::string_view prefix = char_token ? char_token->value : std::string_view();
                if (!prefix.empty() && prefix != m_options.prefix) {
                    m_pending_fixed_value += prefix;
                    prefix = {};
                }
                TRY(maybe_add_part_from_pending_fixed_value());
                auto const* modifier_token = try_consume_modifier();
                TRY(add_part(prefix, name_token, regexp_or_wildcard_token, {}, modifier_token));
                continue;
            }
            // 3.5.-3.7. Otherwise buffer a "char" or "escaped-char" as
            //           pending fixed text.
            auto const* fixed_token = char_token ? char_token : try_consume(TokenType::EscapedChar);
            if (fixed_token) {
                m_pending_fixed_value += fixed_token->value;
                continue;
            }
            // 3.8.-3.9. "{<prefix><name><regexp><suffix>}<modifier>".
            if (try_consume(TokenType::Open)) {
                std::string prefix = consume_text();
                name_token = try_consume(TokenType::Name);
                regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
                std::string suffix = consume_text();
                TRY(consume_required(TokenType::Close, "a \"{\" group is not closed"));
                auto const* modifier_token = try_consume_modifier();
                TRY(add_part(prefix, name_token, regexp_or_wildcard_token, suffix, modifier_token));
                continue;
            }
            // 3.10. Run maybe add a part from the pending fixed value.
            TRY(maybe_add_part_from_pending_fixed_value());
            // 3.11. Run consume a required token given "end".
            TRY(consume_required(TokenType::End, "unexpected character"));
        }
        // 4. Return parser's part list.
        return std::move(m_parts);
    }

private:
    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-token
    Token const* try_consume(TokenType type)
    {
        if (m_index >= m_tokens.size() || m_tokens[m_index].type != type)
            return nullptr;
        return &m_tokens[m_index++];
    }

    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-modifier-token
    Token const* try_consume_modifier()
    {
        if (auto const* token = try_consume(TokenType::OtherModifier))
            return token;
        return try_consume(TokenType::Asterisk);
    }

    // https://urlpattern.spec.whatwg.org/#try-to-consume-a-regexp-or-wildcard-token
    Token const* try_consume_regexp_or_wildcard(Token const* name_token)
    {
        auto const* token = try_consume(TokenType::Regexp);
        if (!name_token && !token)
            token = try_consume(TokenType::Asterisk);
        return token;
    }

    // https://urlpattern.spec.whatwg.org/#consume-a-required-token
    ErrorOr<void> consume_required(TokenType type, std::string_view what)
    {
        if (!try_consume(type))
            return invalid(what);
        return {};
    }

    // https://urlpattern.spec.whatwg.org/#consume-text
    std::string consume_text()
    {
        std::string result;
        while (true) {
            auto const* token = try_consume(TokenType::Char);
            if (!token)
                token = try_consume(TokenType::EscapedChar);
            if (!token)
                return result;
            result += token->value;
        }
    }

    // https://urlpattern.spec.whatwg.org/#maybe-add-a-part-from-the-pending-fixed-value
    ErrorOr<void> maybe_add_part_from_pending_fixed_value()
    {
        if (m_pending_fixed_value.empty())
            return {};
        auto encoded = TRY(m_encode(m_pending_fixed_value));
        m_pending_fixed_value.clear();
        m_parts.push_back({ PartType::FixedText, Modifier::None, std::move(encoded), {}, {}, {} });
        return {};
    }

    ErrorOr<void> add_part(std::string_view prefix, Token const* name_token, Token const* regexp_or_wildcard_token, std::string_view suffix,
        Token const* modifier_token)
    {
        // 1. Let modifier be "none".
        // 2. If modifier token is not null, read "?", "*" or "+".
        Modifier modifier = Modifier::None;
        if (modifier_token) {
            if (modifier_token->value == "?")
                modifier = Modifier::Optional;
            else if (modifier_token->value == "*")
                modifier = Modifier::ZeroOrMore;
            else if (modifier_token->value == "+")
                modifier = Modifier::OneOrMore;
        }
        // 3. If there is no name, regexp or wildcard and no modifier, this was
        //    a plain "{text}" group: it joins the surrounding fixed text.
        if (!name_token && !regexp_or_wildcard_token && modifier == Modifier::None) {
            m_pending_fixed_value += prefix;
            return {};
        }
        // 4. Run maybe add a part from the pending fixed value.
        TRY(maybe_add_part_from_pending_fixed_value());
        // 5. "{text}?": fixed text with a modifier is a part of its own.
        if (!name_token && !regexp_or_wildcard_token) {
            if (prefix.empty())
                return {};
            auto encoded = TRY(m_encode(prefix));
            m_parts.push_back({ PartType::FixedText, modifier, std::move(encoded), {}, {}, {} });
            return {};
        }

        // 6.-9. The regular expression of the group: the segment wildcard,
        //       the full wildcard, or the token's own.
        std::string_view regexp_value;
        if (!regexp_or_wildcard_token)
            regexp_value = m_segment_wildcard_regexp;
        else if (regexp_or_wildcard_token->type == TokenType::Asterisk)
            regexp_value = kFullWildcardRegexp;
        else
            regexp_value = regexp_or_wildcard_token->value;

        // 10.-12. A regular expression that spells a wildcard is that
        //         wildcard; any other one would be a "regexp" part, which
        //         would need a regular-expression engine.
        PartType type;
        if (regexp_value == m_segment_wildcard_regexp)
            type = PartType::SegmentWildcard;
        else if (regexp_value == kFullWildcardRegexp)
            type = PartType::FullWildcard;
        else
            return unsupported("regular expression group \"(" + std::string(regexp_value) + ")\"");

        // 13.-15. The name: the name token's, or the next numeric name.
        std::string name;
        if (name_token)
            name = std::string(name_token->value);
        else
            name = std::to_string(m_next_numeric_name++);
        // 16. If name is a duplicate name, then throw a TypeError.
        for (auto const& part : m_parts) {
            if (part.name == name)
                return invalid("the group name \"" + name + "\" is used twice");
        }
        // 17.-20. Encode the prefix and suffix and append the part.
        auto encoded_prefix = TRY(m_encode(prefix));
        auto encoded_suffix = TRY(m_encode(suffix));
        m_parts.push_back({ type, modifier, {}, std::move(name), std::move(encoded_prefix), std::move(encoded_suffix) });
        return {};
    }

    ParseOptions m_options;
    EncodingCallback m_encode;
    std::string m_segment_wildcard_regexp;
    std::vector<Token> m_tokens;
    std::vector<Part> m_parts;
    std::string m_pending_fixed_value;
    size_t m_index { 0 };
    size_t m_next_numeric_name { 0 };
};

} // namespace

ErrorOr<std::vector<Part>> parse_pattern_string(std::string_view input, ParseOptions const& options, EncodingCallback encode)
{
    return PatternParser(options, encode).parse(input);
}

// https://urlpattern.spec.whatwg.org/#escape-a-pattern-string
std::string escape_pattern_string(std::string_view input)
{
    std::string result;
    for (char c : input) {
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos)
            result += '\\';
        result += c;
    }
    return result;
}

namespace {

// https://urlpattern.spec.whatwg.org/#convert-a-modifier-to-a-string
std::string_view modifier_text(Modifier modifier)
{
    switch (modifier) {
    case Modifier::ZeroOrMore:
        return "*";
    case Modifier::Optional:
        return "?";
    case Modifier::OneOrMore:
        return "+";
    case Modifier::None:
        break;
    }
    return "";
}

// Whether the first code point of `text` could continue a group name (so a
// name written before it needs a "{...}" or "\" to end). Only ASCII text
// reaches here; anything else is treated as a name character to stay safe.
bool starts_with_name_code_point(std::string_view text)
{
    if (text.empty())
        return false;
    auto c = decode_at(text, 0);
    auto valid = is_valid_name_code_point(c, false);
    return valid.is_error() || valid.value();
}

} // namespace

// https://urlpattern.spec.whatwg.org/#generate-a-pattern-string
std::string generate_pattern_string(std::vector<Part> const& parts, ParseOptions const& options)
{
    std::string result;
    for (size_t index = 0; index < parts.size(); ++index) {
        auto const& part = parts[index];
        auto const* previous = index > 0 ? &parts[index - 1] : nullptr;
        auto const* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
        // 3.4. If part's type is "fixed-text": its escaped value, in "{...}"
        //      with the modifier when it has one.
        if (part.type == PartType::FixedText) {
            if (part.modifier == Modifier::None) {
                result += escape_pattern_string(part.value);
                continue;
            }
            result += '{';
            result += escape_pattern_string(part.value);
            result += '}';
            result += modifier_text(part.modifier);
            continue;
        }
        // 3.5. Let custom name be true if part's name does not start with an
        //      ASCII digit.
        bool custom_name = !is_ascii_digit(part.name[0]);
        // 3.6. Let needs grouping be true if part has a suffix, or a prefix
        //      other than options's prefix code point.
        bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
        // 3.7. A named segment wildcard needs grouping when the next part
        //      would read as part of its name.
        if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard && part.modifier == Modifier::None && next
            && next->prefix.empty() && next->suffix.empty()) {
            if (next->type == PartType::FixedText)
                needs_grouping = starts_with_name_code_point(next->value);
            else
                needs_grouping = is_ascii_digit(next->name[0]);
        }
        // 3.8. A part without a prefix needs grouping after fixed text that
        //      ends in the prefix code point.
        if (!needs_grouping && part.prefix.empty() && previous && previous->type == PartType::FixedText && !options.prefix.empty()
            && previous->value.ends_with(options.prefix))
            needs_grouping = true;

        // 3.10.-3.19. "{", prefix, ":name", the group, suffix, "}", modifier.
        if (needs_grouping)
            result += '{';
        result += escape_pattern_string(part.prefix);
        if (custom_name) {
            result += ':';
            result += part.name;
        }
        if (part.type == PartType::SegmentWildcard && !custom_name) {
            result += '(';
            result += segment_wildcard_regexp(options);
            result += ')';
        } else if (part.type == PartType::FullWildcard) {
            if (!custom_name
                && (!previous || previous->type == PartType::FixedText || previous->modifier != Modifier::None || needs_grouping
                    || !part.prefix.empty())) {
                result += '*';
            } else {
                result += '(';
                result += kFullWildcardRegexp;
                result += ')';
            }
        }
        if (part.type == PartType::SegmentWildcard && custom_name && starts_with_name_code_point(part.suffix))
            result += '\\';
        result += escape_pattern_string(part.suffix);
        if (needs_grouping)
            result += '}';
        result += modifier_text(part.modifier);
    }
    return result;
}

} // namespace casement::url_pattern_internals
