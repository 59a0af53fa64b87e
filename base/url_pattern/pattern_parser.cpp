// The pattern parser of URL Pattern components and the generation of the
// normalised pattern string from a part list.

#include "base/url_pattern/pattern_parser.h"

#include "base/url_pattern/text.h"
#include "base/url_pattern/tokenizer.h"

namespace casement::url_pattern_internals {

namespace {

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

    ErrorOr<std::vector<Part>> parse(std::string_view input)
    {
        m_tokens = TRY(tokenize(input, TokenizePolicy::Strict));
        while (m_index < m_tokens.size()) {
            auto const* char_token = try_consume(TokenType::Char);
            auto const* name_token = try_consume(TokenType::Name);
            auto const* regexp_or_wildcard_token = try_consume_regexp_or_wildcard(name_token);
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
            auto const* fixed_token = char_token ? char_token : try_consume(TokenType::EscapedChar);
            if (fixed_token) {
                m_pending_fixed_value += fixed_token->value;
                continue;
            }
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
            TRY(maybe_add_part_from_pending_fixed_value());
            TRY(consume_required(TokenType::End, "unexpected character"));
        }
        return std::move(m_parts);
    }

private:
    Token const* try_consume(TokenType type)
    {
        if (m_index >= m_tokens.size() || m_tokens[m_index].type != type)
            return nullptr;
        return &m_tokens[m_index++];
    }

    Token const* try_consume_modifier()
    {
        if (auto const* token = try_consume(TokenType::OtherModifier))
            return token;
        return try_consume(TokenType::Asterisk);
    }

    Token const* try_consume_regexp_or_wildcard(Token const* name_token)
    {
        auto const* token = try_consume(TokenType::Regexp);
        if (!name_token && !token)
            token = try_consume(TokenType::Asterisk);
        return token;
    }

    ErrorOr<void> consume_required(TokenType type, std::string_view what)
    {
        if (!try_consume(type))
            return invalid(what);
        return {};
    }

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
        Modifier modifier = Modifier::None;
        if (modifier_token) {
            if (modifier_token->value == "?")
                modifier = Modifier::Optional;
            else if (modifier_token->value == "*")
                modifier = Modifier::ZeroOrMore;
            else if (modifier_token->value == "+")
                modifier = Modifier::OneOrMore;
        }
        if (!name_token && !regexp_or_wildcard_token && modifier == Modifier::None) {
            // A plain "{text}" group joins the surrounding fixed text.
            m_pending_fixed_value += prefix;
            return {};
        }
        TRY(maybe_add_part_from_pending_fixed_value());
        if (!name_token && !regexp_or_wildcard_token) {
            // "{text}?": fixed text with a modifier is a part of its own.
            if (prefix.empty())
                return {};
            auto encoded = TRY(m_encode(prefix));
            m_parts.push_back({ PartType::FixedText, modifier, std::move(encoded), {}, {}, {} });
            return {};
        }

        std::string_view regexp_value;
        if (!regexp_or_wildcard_token)
            regexp_value = m_segment_wildcard_regexp;
        else if (regexp_or_wildcard_token->type == TokenType::Asterisk)
            regexp_value = kFullWildcardRegexp;
        else
            regexp_value = regexp_or_wildcard_token->value;

        // A regular expression that spells a wildcard is that wildcard; any
        // other one would need a regular-expression engine.
        PartType type;
        if (regexp_value == m_segment_wildcard_regexp)
            type = PartType::SegmentWildcard;
        else if (regexp_value == kFullWildcardRegexp)
            type = PartType::FullWildcard;
        else
            return unsupported("regular expression group \"(" + std::string(regexp_value) + ")\"");

        std::string name;
        if (name_token)
            name = std::string(name_token->value);
        else
            name = std::to_string(m_next_numeric_name++);
        for (auto const& part : m_parts) {
            if (part.name == name)
                return invalid("the group name \"" + name + "\" is used twice");
        }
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

std::string generate_pattern_string(std::vector<Part> const& parts, ParseOptions const& options)
{
    std::string result;
    for (size_t index = 0; index < parts.size(); ++index) {
        auto const& part = parts[index];
        auto const* previous = index > 0 ? &parts[index - 1] : nullptr;
        auto const* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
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
        bool custom_name = !is_ascii_digit(part.name[0]);
        bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
        if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard && part.modifier == Modifier::None && next
            && next->prefix.empty() && next->suffix.empty()) {
            if (next->type == PartType::FixedText)
                needs_grouping = starts_with_name_code_point(next->value);
            else
                needs_grouping = is_ascii_digit(next->name[0]);
        }
        if (!needs_grouping && part.prefix.empty() && previous && previous->type == PartType::FixedText && !options.prefix.empty()
            && previous->value.ends_with(options.prefix))
            needs_grouping = true;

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
