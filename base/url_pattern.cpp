#include "base/url_pattern.h"

#include "base/ascii.h"
#include "base/utf8.h"

#include "base/percent_encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <vector>

namespace casement {

namespace {

constexpr char unsupported_prefix[] = "unsupported URL pattern feature: ";

Error unsupported(std::string_view what)
{
    return Error::unsupported(std::string(unsupported_prefix) + std::string(what));
}

Error invalid(std::string_view what)
{
    return Error::invalid_input("invalid URL pattern: " + std::string(what));
}

constexpr size_t component_count = 8;

size_t index_of(UrlPattern::Component component)
{
    return static_cast<size_t>(component);
}

// ---------------------------------------------------------------------------
// Text helpers


struct CodePoint {
    char32_t value;
    size_t length;
};

// Reads one UTF-8 sequence at `position`. A byte that does not start a valid
// sequence reads as U+FFFD of length one, as a USVString would hold it.
CodePoint decode_at(std::string_view text, size_t position)
{
    if (auto sequence = decode_utf8_at(text, position))
        return { sequence->code_point, sequence->length };
    return { 0xFFFD, 1 };
}

std::string without_tabs_and_newlines(std::string_view value)
{
    std::string result;
    result.reserve(value.size());
    for (char c : value) {
        if (c != '\t' && c != '\n' && c != '\r')
            result += c;
    }
    return result;
}

bool equal_text(std::string_view a, std::string_view b, bool ignore_case)
{
    if (a.size() != b.size())
        return false;
    if (!ignore_case)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i) {
        if (to_ascii_lower(a[i]) != to_ascii_lower(b[i]))
            return false;
    }
    return true;
}

bool has_text_at(std::string_view input, size_t position, std::string_view text, bool ignore_case)
{
    return input.size() - position >= text.size() && equal_text(input.substr(position, text.size()), text, ignore_case);
}

// Whether `c` may continue (or, with `first`, start) a group name. Names are
// JavaScript identifiers; only their ASCII part is supported, so a non-ASCII
// code point where a name could continue is refused rather than guessed.
ErrorOr<bool> is_valid_name_code_point(CodePoint c, bool first)
{
    if (c.value >= 0x80) {
        // A stray byte reads as U+FFFD, which is no identifier character.
        if (c.value == 0xFFFD)
            return false;
        return unsupported("non-ASCII group name");
    }
    auto ch = static_cast<char>(c.value);
    if (is_ascii_alpha(ch) || ch == '$' || ch == '_')
        return true;
    return !first && is_ascii_digit(ch);
}

// ---------------------------------------------------------------------------
// Tokenizer

enum class TokenType : uint8_t { Open, Close, Regexp, Name, Char, EscapedChar, OtherModifier, Asterisk, End, InvalidChar };
enum class TokenizePolicy : uint8_t { Strict, Lenient };

struct Token {
    TokenType type;
    size_t index;           // byte offset of the token in the input
    std::string_view value; // view into the input
};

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

    void add_token_with_default_position_and_length(TokenType type)
    {
        add_token_with_default_length(type, m_next_index, m_index);
    }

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

ErrorOr<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy)
{
    return Tokenizer(input, policy).run();
}

// ---------------------------------------------------------------------------
// Parts: the parsed form of a pattern string

enum class PartType : uint8_t { FixedText, SegmentWildcard, FullWildcard };
enum class Modifier : uint8_t { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
    PartType type;
    Modifier modifier;
    std::string value; // the fixed text of a FixedText part
    std::string name;  // the group name; a number for unnamed groups
    std::string prefix;
    std::string suffix;
};

// Separator and automatic prefix of a component's groups: none, "." for the
// hostname, "/" for the pathname.
struct ParseOptions {
    std::string_view delimiter;
    std::string_view prefix;
    bool ignore_case { false };
};

constexpr ParseOptions default_options { "", "", false };
constexpr ParseOptions hostname_options { ".", "", false };
constexpr ParseOptions pathname_options { "/", "/", false };

using EncodingCallback = ErrorOr<std::string> (*)(std::string_view);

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

std::string segment_wildcard_regexp(ParseOptions const& options)
{
    return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

constexpr std::string_view full_wildcard_regexp = ".*";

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

    ErrorOr<void> add_part(std::string_view prefix, Token const* name_token, Token const* regexp_or_wildcard_token, std::string_view suffix, Token const* modifier_token)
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
            regexp_value = full_wildcard_regexp;
        else
            regexp_value = regexp_or_wildcard_token->value;

        // A regular expression that spells a wildcard is that wildcard; any
        // other one would need a regular-expression engine.
        PartType type;
        if (regexp_value == m_segment_wildcard_regexp)
            type = PartType::SegmentWildcard;
        else if (regexp_value == full_wildcard_regexp)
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

// ---------------------------------------------------------------------------
// Pattern strings: the normalised text of a part list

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
        if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard && part.modifier == Modifier::None && next && next->prefix.empty() && next->suffix.empty()) {
            if (next->type == PartType::FixedText)
                needs_grouping = starts_with_name_code_point(next->value);
            else
                needs_grouping = is_ascii_digit(next->name[0]);
        }
        if (!needs_grouping && part.prefix.empty() && previous && previous->type == PartType::FixedText && !options.prefix.empty() && previous->value.ends_with(options.prefix))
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
            if (!custom_name && (!previous || previous->type == PartType::FixedText || previous->modifier != Modifier::None || needs_grouping || !part.prefix.empty())) {
                result += '*';
            } else {
                result += '(';
                result += full_wildcard_regexp;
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

// ---------------------------------------------------------------------------
// Matching
//
// A part reads "prefix wildcard suffix"; a repeated one reads "prefix
// wildcard (suffix prefix wildcard)* suffix", and an optional one may be
// absent. Fixed text is a part whose prefix is the text and that has no
// wildcard. The matcher runs the automaton of the part list over the input
// once, keeping the set of live states per position in a small ring (a
// literal jumps ahead by at most its length), so no input makes it backtrack
// or recurse.

enum class Wildcard : uint8_t { None, Segment, Full };

struct MatchPart {
    std::string prefix;
    std::string suffix;
    Wildcard wildcard;
    bool optional;   // may be absent
    bool repeatable; // may repeat as "suffix prefix wildcard"
};

enum class Shape : uint8_t {
    MatchesAll, // a lone "*": any input
    Exact,      // fixed text only (or empty): one comparison
    General,
};

struct CompiledComponent {
    std::string pattern_text;
    std::vector<MatchPart> parts;
    char delimiter { 0 }; // the character a segment wildcard stops at, or 0
    bool ignore_case { false };
    Shape shape { Shape::General };
    size_t longest_jump { 0 }; // the longest literal the automaton steps over
};

MatchPart to_match_part(Part const& part)
{
    MatchPart result;
    if (part.type == PartType::FixedText) {
        result.prefix = part.value;
        result.wildcard = Wildcard::None;
    } else {
        result.prefix = part.prefix;
        result.suffix = part.suffix;
        result.wildcard = part.type == PartType::FullWildcard ? Wildcard::Full : Wildcard::Segment;
    }
    result.optional = part.modifier == Modifier::Optional || part.modifier == Modifier::ZeroOrMore;
    result.repeatable = part.modifier == Modifier::ZeroOrMore || part.modifier == Modifier::OneOrMore;
    return result;
}

// States per part i: 4i "before the part", 4i+1 "after its prefix", 4i+2
// "inside its wildcard", 4i+3 "after its wildcard"; 4n is "all parts done".
// Every transition that consumes nothing leads to a higher state, so one pass
// over the states of a position in increasing order reaches all of them.
class Automaton {
public:
    Automaton(CompiledComponent const& component, std::string_view input)
        : m_component(component)
        , m_input(input)
        , m_state_count(component.parts.size() * 4 + 1)
        , m_words_per_slot((m_state_count + 63) / 64)
        , m_slot_count(component.longest_jump + 2)
    {
    }

    bool run()
    {
        size_t words = m_words_per_slot * m_slot_count;
        std::array<uint64_t, 64> inline_storage;
        std::vector<uint64_t> heap_storage;
        if (words <= inline_storage.size()) {
            std::fill_n(inline_storage.data(), words, 0);
            m_bits = inline_storage.data();
        } else {
            heap_storage.assign(words, 0);
            m_bits = heap_storage.data();
        }
        set(0, 0);
        size_t live_positions = 1; // positions ahead that hold a state
        for (size_t position = 0; position <= m_input.size(); ++position) {
            if (slot_is_empty(position)) {
                if (live_positions == 0)
                    return false;
                continue;
            }
            --live_positions;
            // Visit the live states in increasing order; a step may light
            // higher states of this same position, which the loop then sees.
            auto* live = slot(position);
            for (size_t word = 0; word < m_words_per_slot; ++word) {
                uint64_t visited = 0;
                while (uint64_t pending = live[word] & ~visited) {
                    auto bit = std::countr_zero(pending);
                    visited |= uint64_t(1) << bit;
                    size_t state = word * 64 + static_cast<size_t>(bit);
                    if (state == m_state_count - 1) {
                        if (position == m_input.size())
                            return true;
                        continue;
                    }
                    step(position, state, live_positions);
                }
            }
            clear_slot(position);
        }
        return false;
    }

private:
    void step(size_t position, size_t state, size_t& live_positions)
    {
        size_t part_index = state / 4;
        auto const& part = m_component.parts[part_index];
        bool ignore_case = m_component.ignore_case;
        switch (state % 4) {
        case 0: // before the part
            if (part.optional)
                set(position, state + 4);
            if (has_text_at(m_input, position, part.prefix, ignore_case))
                reach(position, part.prefix.size(), state + 1, live_positions);
            break;
        case 1: // after the prefix
            if (part.wildcard == Wildcard::None || part.wildcard == Wildcard::Full)
                set(position, state + 2);
            if (part.wildcard != Wildcard::None && can_consume(position, part.wildcard))
                reach(position, 1, state + 1, live_positions);
            break;
        case 2: // inside the wildcard, having taken at least one character
            set(position, state + 1);
            if (can_consume(position, part.wildcard))
                reach(position, 1, state, live_positions);
            break;
        case 3: // after the wildcard
            if (has_text_at(m_input, position, part.suffix, ignore_case)) {
                reach(position, part.suffix.size(), state + 1, live_positions);
                // Another round needs "suffix prefix" and must consume text;
                // a round that consumes nothing adds no match.
                size_t round = part.suffix.size() + part.prefix.size();
                if (part.repeatable && round > 0 && has_text_at(m_input, position + part.suffix.size(), part.prefix, ignore_case))
                    reach(position, round, state - 2, live_positions);
            }
            break;
        }
    }

    bool can_consume(size_t position, Wildcard wildcard) const
    {
        if (position >= m_input.size())
            return false;
        return wildcard == Wildcard::Full || m_component.delimiter == 0 || m_input[position] != m_component.delimiter;
    }

    // Marks `state` live at `position + distance`; a zero distance stays on
    // the current position, whose later states are still to be visited.
    void reach(size_t position, size_t distance, size_t state, size_t& live_positions)
    {
        if (distance == 0) {
            set(position, state);
            return;
        }
        if (position + distance > m_input.size())
            return;
        if (slot_is_empty(position + distance))
            ++live_positions;
        set(position + distance, state);
    }

    uint64_t* slot(size_t position) const { return m_bits + (position % m_slot_count) * m_words_per_slot; }
    void set(size_t position, size_t state) { slot(position)[state / 64] |= uint64_t(1) << (state % 64); }
    bool slot_is_empty(size_t position) const
    {
        auto const* words = slot(position);
        return std::all_of(words, words + m_words_per_slot, [](uint64_t word) { return word == 0; });
    }
    void clear_slot(size_t position) { std::fill_n(slot(position), m_words_per_slot, 0); }

    CompiledComponent const& m_component;
    std::string_view m_input;
    size_t m_state_count;
    size_t m_words_per_slot;
    size_t m_slot_count;
    uint64_t* m_bits { nullptr };
};

bool component_matches(CompiledComponent const& component, std::string_view input)
{
    switch (component.shape) {
    case Shape::MatchesAll:
        return true;
    case Shape::Exact:
        return component.parts.empty() ? input.empty() : equal_text(input, component.parts[0].prefix, component.ignore_case);
    case Shape::General:
        break;
    }
    return Automaton(component, input).run();
}

Shape shape_of(std::vector<MatchPart> const& parts)
{
    if (parts.empty())
        return Shape::Exact;
    if (parts.size() == 1) {
        auto const& part = parts[0];
        if (part.wildcard == Wildcard::Full && part.prefix.empty() && part.suffix.empty())
            return Shape::MatchesAll;
        if (part.wildcard == Wildcard::None && !part.optional && !part.repeatable)
            return Shape::Exact;
    }
    return Shape::General;
}

ErrorOr<CompiledComponent> compile_component(std::string_view input, EncodingCallback encode, ParseOptions const& options)
{
    auto parts = TRY(PatternParser(options, encode).parse(input));
    CompiledComponent component;
    component.pattern_text = generate_pattern_string(parts, options);
    component.delimiter = options.delimiter.empty() ? 0 : options.delimiter[0];
    component.ignore_case = options.ignore_case;
    for (auto const& part : parts) {
        component.parts.push_back(to_match_part(part));
        auto const& added = component.parts.back();
        component.longest_jump = std::max(component.longest_jump, added.prefix.size() + added.suffix.size());
    }
    component.shape = shape_of(component.parts);
    return component;
}

bool protocol_component_matches_special_scheme(CompiledComponent const& protocol)
{
    for (auto scheme : { "ftp", "file", "http", "https", "ws", "wss" }) {
        if (component_matches(protocol, scheme))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Canonicalisation of component text, as the URL reader would write it

ErrorOr<std::string> canonicalize_protocol(std::string_view value)
{
    if (value.empty())
        return std::string();
    auto url = Url::parse(std::string(value) + "://dummy.invalid/");
    if (url.is_error())
        return invalid("\"" + std::string(value) + "\" is not a valid protocol");
    return url.value().scheme();
}

ErrorOr<std::string> canonicalize_userinfo(std::string_view value)
{
    return percent_encode(value, PercentEncodeSet::Userinfo);
}

// The host of a special URL, as the host setter reads it: the text up to a
// "/", "?", "#" or "\" is the host; a ":" outside brackets is refused.
ErrorOr<std::string> canonicalize_hostname(std::string_view value)
{
    if (value.empty())
        return std::string();
    std::string text = without_tabs_and_newlines(value);
    bool inside_brackets = false;
    size_t end = 0;
    for (; end < text.size(); ++end) {
        char c = text[end];
        if (c == ':' && !inside_brackets)
            return invalid("the hostname \"" + text + "\" holds a \":\"");
        if (c == '/' || c == '?' || c == '#' || c == '\\')
            break;
        if (c == '[')
            inside_brackets = true;
        else if (c == ']')
            inside_brackets = false;
    }
    text.resize(end);
    if (text.empty())
        return invalid("empty hostname");
    // The URL reader would take "@" as the end of user information.
    if (text.find('@') != std::string::npos)
        return invalid("the hostname \"" + text + "\" holds a \"@\"");
    auto url = Url::parse("https://" + text + "/");
    if (!url.is_error())
        return url.value().hostname();
    auto decoded = percent_decode(text);
    if (std::any_of(decoded.begin(), decoded.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        // The reader refuses every non-ASCII name. Tell a name that would be
        // invalid anyway (its ASCII part is) from one it cannot map.
        std::string ascii_stand_in;
        for (char c : decoded)
            ascii_stand_in += static_cast<unsigned char>(c) >= 0x80 ? 'a' : c;
        if (!Url::parse("https://" + percent_encode(ascii_stand_in, PercentEncodeSet::Component) + "/").is_error())
            return unsupported("internationalised host name \"" + text + "\"");
    }
    return invalid("\"" + text + "\" is not a valid hostname: " + url.error().message());
}

ErrorOr<std::string> canonicalize_ipv6_hostname(std::string_view value)
{
    std::string result;
    for (char c : value) {
        if (!is_ascii_hex_digit(c) && c != '[' && c != ']' && c != ':')
            return invalid("the IPv6 hostname \"" + std::string(value) + "\" holds an invalid character");
        result += to_ascii_lower(c);
    }
    return result;
}

// The port as the port setter reads it: the leading digits, without the
// scheme's default port when `protocol` names one.
ErrorOr<std::string> canonicalize_port(std::string_view value, std::optional<std::string_view> protocol = {})
{
    if (value.empty())
        return std::string();
    std::string text = without_tabs_and_newlines(value);
    uint32_t port = 0;
    size_t digits = 0;
    while (digits < text.size() && is_ascii_digit(text[digits])) {
        port = port * 10 + static_cast<uint32_t>(text[digits] - '0');
        if (port > 65535)
            return invalid("the port \"" + text + "\" is out of range");
        ++digits;
    }
    if (digits == 0)
        return invalid("the port \"" + text + "\" is not a number");
    if (protocol && Url::default_port_for_scheme(*protocol) == port)
        return std::string();
    return std::to_string(port);
}

ErrorOr<std::string> canonicalize_port_without_protocol(std::string_view value)
{
    return canonicalize_port(value);
}

// The path of a special URL. The text may be a piece of a pathname that
// does not begin with "/"; "/-" stands in front of it so that the reader
// neither adds a slash nor takes a leading "." for a dot segment.
ErrorOr<std::string> canonicalize_pathname(std::string_view value)
{
    if (value.empty())
        return std::string();
    bool leading_slash = value[0] == '/';
    std::string url_text = "https://dummy.invalid";
    if (!leading_slash)
        url_text += "/-";
    // In a whole URL "?" and "#" would end the path, and spaces at the end
    // would be trimmed; the path writes all of them as "%XX" anyway.
    constexpr char hex_digits[] = "0123456789ABCDEF";
    for (char c : without_tabs_and_newlines(value)) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '?' || c == '#' || byte <= 0x20) {
            url_text += '%';
            url_text += hex_digits[byte >> 4];
            url_text += hex_digits[byte & 0xF];
        } else {
            url_text += c;
        }
    }
    auto url = Url::parse(url_text);
    if (url.is_error())
        return invalid("\"" + std::string(value) + "\" is not a valid pathname");
    auto pathname = url.value().pathname();
    if (leading_slash)
        return pathname;
    // Dot segments can take the stand-in away too ("../.." leaves "/").
    return pathname.size() >= 2 ? pathname.substr(2) : std::string();
}

// The path of a URL such as "data:text/plain,x": up to a "?" or "#", with
// controls and non-ASCII bytes encoded.
ErrorOr<std::string> canonicalize_opaque_pathname(std::string_view value)
{
    std::string text = without_tabs_and_newlines(value);
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '?' || c == '#')
            break;
        if (c == ' ' && i + 1 < text.size() && (text[i + 1] == '?' || text[i + 1] == '#'))
            result += "%20";
        else
            append_percent_encoded(result, std::string_view(&c, 1), PercentEncodeSet::C0Control);
    }
    return result;
}

ErrorOr<std::string> canonicalize_search(std::string_view value)
{
    return percent_encode(without_tabs_and_newlines(value), PercentEncodeSet::SpecialQuery);
}

ErrorOr<std::string> canonicalize_hash(std::string_view value)
{
    return percent_encode(without_tabs_and_newlines(value), PercentEncodeSet::Fragment);
}

// ---------------------------------------------------------------------------
// Processing of init records

enum class InitType : uint8_t { Pattern, Url };

std::string process_base_url_string(std::string_view input, InitType type)
{
    return type == InitType::Pattern ? escape_pattern_string(input) : std::string(input);
}

bool is_absolute_pathname(std::string_view input, InitType type)
{
    if (input.empty())
        return false;
    if (input[0] == '/')
        return true;
    if (type == InitType::Url || input.size() < 2)
        return false;
    return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

ErrorOr<UrlPatternInit> process_init(UrlPatternInit const& init, InitType type, UrlPatternInit result)
{
    std::optional<Url> base_url;
    if (init.base_url) {
        auto parsed = Url::parse(*init.base_url);
        if (parsed.is_error())
            return invalid("the base URL \"" + *init.base_url + "\" does not parse: " + parsed.error().message());
        base_url = parsed.release_value();
        auto const& base = *base_url;
        if (!init.protocol)
            result.protocol = process_base_url_string(base.scheme(), type);
        if (type != InitType::Pattern && !init.protocol && !init.hostname && !init.port && !init.username)
            result.username = process_base_url_string(base.username(), type);
        if (type != InitType::Pattern && !init.protocol && !init.hostname && !init.port && !init.username && !init.password)
            result.password = process_base_url_string(base.password(), type);
        if (!init.protocol && !init.hostname)
            result.hostname = process_base_url_string(base.has_host() ? base.hostname() : std::string(), type);
        if (!init.protocol && !init.hostname && !init.port)
            result.port = base.port_number() ? std::to_string(*base.port_number()) : std::string();
        if (!init.protocol && !init.hostname && !init.port && !init.pathname)
            result.pathname = process_base_url_string(base.pathname(), type);
        if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search)
            result.search = process_base_url_string(base.query().value_or(std::string()), type);
        if (!init.protocol && !init.hostname && !init.port && !init.pathname && !init.search && !init.hash)
            result.hash = process_base_url_string(base.fragment().value_or(std::string()), type);
    }
    bool canonicalize = type == InitType::Url;
    if (init.protocol) {
        std::string_view stripped = *init.protocol;
        if (stripped.ends_with(':'))
            stripped.remove_suffix(1);
        result.protocol = canonicalize ? TRY(canonicalize_protocol(stripped)) : std::string(stripped);
    }
    if (init.username)
        result.username = canonicalize ? TRY(canonicalize_userinfo(*init.username)) : *init.username;
    if (init.password)
        result.password = canonicalize ? TRY(canonicalize_userinfo(*init.password)) : *init.password;
    if (init.hostname)
        result.hostname = canonicalize ? TRY(canonicalize_hostname(*init.hostname)) : *init.hostname;
    std::string result_protocol = result.protocol.value_or(std::string());
    if (init.port)
        result.port = canonicalize ? TRY(canonicalize_port(*init.port, result_protocol)) : *init.port;
    if (init.pathname) {
        std::string pathname = *init.pathname;
        if (base_url && !base_url->has_opaque_path() && !is_absolute_pathname(pathname, type)) {
            std::string base_path = process_base_url_string(base_url->pathname(), type);
            auto slash = base_path.rfind('/');
            if (slash != std::string::npos)
                pathname = base_path.substr(0, slash + 1) + pathname;
        }
        if (canonicalize) {
            if (result_protocol.empty() || Url::is_special_scheme(result_protocol))
                pathname = TRY(canonicalize_pathname(pathname));
            else
                pathname = TRY(canonicalize_opaque_pathname(pathname));
        }
        result.pathname = std::move(pathname);
    }
    if (init.search) {
        std::string_view stripped = *init.search;
        if (stripped.starts_with('?'))
            stripped.remove_prefix(1);
        result.search = canonicalize ? TRY(canonicalize_search(stripped)) : std::string(stripped);
    }
    if (init.hash) {
        std::string_view stripped = *init.hash;
        if (stripped.starts_with('#'))
            stripped.remove_prefix(1);
        result.hash = canonicalize ? TRY(canonicalize_hash(stripped)) : std::string(stripped);
    }
    return result;
}

std::optional<std::string>& field_of(UrlPatternInit& init, UrlPattern::Component component)
{
    switch (component) {
    case UrlPattern::Component::Protocol:
        return init.protocol;
    case UrlPattern::Component::Username:
        return init.username;
    case UrlPattern::Component::Password:
        return init.password;
    case UrlPattern::Component::Hostname:
        return init.hostname;
    case UrlPattern::Component::Port:
        return init.port;
    case UrlPattern::Component::Pathname:
        return init.pathname;
    case UrlPattern::Component::Search:
        return init.search;
    case UrlPattern::Component::Hash:
        break;
    }
    return init.hash;
}

bool hostname_pattern_is_ipv6_address(std::string_view input)
{
    if (input.size() < 2)
        return false;
    return input[0] == '[' || ((input[0] == '{' || input[0] == '\\') && input[1] == '[');
}

// ---------------------------------------------------------------------------
// Constructor strings

class ConstructorStringParser {
public:
    explicit ConstructorStringParser(std::string_view input)
        : m_input(input)
    {
    }

    ErrorOr<UrlPatternInit> parse()
    {
        m_tokens = TRY(tokenize(m_input, TokenizePolicy::Lenient));
        while (m_token_index < m_tokens.size()) {
            m_token_increment = 1;
            if (m_tokens[m_token_index].type == TokenType::End) {
                if (m_state == State::Init) {
                    // No protocol: a relative pattern, beginning with the
                    // hash, the search or (most often) the pathname.
                    rewind();
                    if (is_hash_prefix())
                        change_state(State::Hash, 1);
                    else if (is_search_prefix())
                        change_state(State::Search, 1);
                    else
                        change_state(State::Pathname, 0);
                    m_token_index += m_token_increment;
                    continue;
                }
                if (m_state == State::Authority) {
                    // No "@": there is no user information.
                    rewind_and_set_state(State::Hostname);
                    m_token_index += m_token_increment;
                    continue;
                }
                change_state(State::Done, 0);
                break;
            }
            if (is_group_open()) {
                // No component boundary lies inside a "{...}" group.
                ++m_group_depth;
                m_token_index += m_token_increment;
                continue;
            }
            if (m_group_depth > 0) {
                if (is_group_close()) {
                    --m_group_depth;
                } else {
                    m_token_index += m_token_increment;
                    continue;
                }
            }
            TRY(step());
            m_token_index += m_token_increment;
        }
        if (m_result.hostname && !m_result.port)
            m_result.port = std::string();
        return std::move(m_result);
    }

private:
    enum class State : uint8_t { Init, Protocol, Authority, Username, Password, Hostname, Port, Pathname, Search, Hash, Done };

    ErrorOr<void> step()
    {
        switch (m_state) {
        case State::Init:
            if (is_protocol_suffix())
                rewind_and_set_state(State::Protocol);
            break;
        case State::Protocol:
            if (is_protocol_suffix()) {
                TRY(compute_protocol_matches_special_scheme());
                State next_state = State::Pathname;
                size_t skip = 1;
                if (next_is_authority_slashes()) {
                    next_state = State::Authority;
                    skip = 3;
                } else if (m_protocol_matches_special_scheme) {
                    next_state = State::Authority;
                }
                change_state(next_state, skip);
            }
            break;
        case State::Authority:
            if (is_identity_terminator())
                rewind_and_set_state(State::Username);
            else if (is_pathname_start() || is_search_prefix() || is_hash_prefix())
                rewind_and_set_state(State::Hostname);
            break;
        case State::Username:
            if (is_password_prefix())
                change_state(State::Password, 1);
            else if (is_identity_terminator())
                change_state(State::Hostname, 1);
            break;
        case State::Password:
            if (is_identity_terminator())
                change_state(State::Hostname, 1);
            break;
        case State::Hostname:
            if (is_ipv6_open())
                ++m_hostname_ipv6_bracket_depth;
            else if (is_ipv6_close())
                --m_hostname_ipv6_bracket_depth;
            else if (is_port_prefix() && m_hostname_ipv6_bracket_depth == 0)
                change_state(State::Port, 1);
            else if (is_pathname_start())
                change_state(State::Pathname, 0);
            else if (is_search_prefix())
                change_state(State::Search, 1);
            else if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Port:
            if (is_pathname_start())
                change_state(State::Pathname, 0);
            else if (is_search_prefix())
                change_state(State::Search, 1);
            else if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Pathname:
            if (is_search_prefix())
                change_state(State::Search, 1);
            else if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Search:
            if (is_hash_prefix())
                change_state(State::Hash, 1);
            break;
        case State::Hash:
        case State::Done:
            break;
        }
        return {};
    }

    std::optional<std::string>* result_field(State state)
    {
        switch (state) {
        case State::Protocol:
            return &m_result.protocol;
        case State::Username:
            return &m_result.username;
        case State::Password:
            return &m_result.password;
        case State::Hostname:
            return &m_result.hostname;
        case State::Port:
            return &m_result.port;
        case State::Pathname:
            return &m_result.pathname;
        case State::Search:
            return &m_result.search;
        case State::Hash:
            return &m_result.hash;
        case State::Init:
        case State::Authority:
        case State::Done:
            break;
        }
        return nullptr;
    }

    void change_state(State new_state, size_t skip)
    {
        if (auto* field = result_field(m_state))
            *field = make_component_string();
        if (m_state != State::Init && new_state != State::Done) {
            bool before_hostname = m_state == State::Protocol || m_state == State::Authority || m_state == State::Username || m_state == State::Password;
            bool before_pathname = before_hostname || m_state == State::Hostname || m_state == State::Port;
            if (before_hostname && (new_state == State::Port || new_state == State::Pathname || new_state == State::Search || new_state == State::Hash) && !m_result.hostname)
                m_result.hostname = std::string();
            if (before_pathname && (new_state == State::Search || new_state == State::Hash) && !m_result.pathname)
                m_result.pathname = m_protocol_matches_special_scheme ? "/" : "";
            if ((before_pathname || m_state == State::Pathname) && new_state == State::Hash && !m_result.search)
                m_result.search = std::string();
        }
        m_state = new_state;
        m_token_index += skip;
        m_component_start = m_token_index;
        m_token_increment = 0;
    }

    void rewind()
    {
        m_token_index = m_component_start;
        m_token_increment = 0;
    }

    void rewind_and_set_state(State state)
    {
        rewind();
        m_state = state;
    }

    Token const& safe_token(size_t index) const
    {
        if (index < m_tokens.size())
            return m_tokens[index];
        return m_tokens.back(); // the end token
    }

    bool is_non_special_pattern_char(size_t index, std::string_view value) const
    {
        auto const& token = safe_token(index);
        if (token.value != value)
            return false;
        return token.type == TokenType::Char || token.type == TokenType::EscapedChar || token.type == TokenType::InvalidChar;
    }

    bool is_protocol_suffix() const { return is_non_special_pattern_char(m_token_index, ":"); }
    bool next_is_authority_slashes() const
    {
        return is_non_special_pattern_char(m_token_index + 1, "/") && is_non_special_pattern_char(m_token_index + 2, "/");
    }
    bool is_identity_terminator() const { return is_non_special_pattern_char(m_token_index, "@"); }
    bool is_password_prefix() const { return is_non_special_pattern_char(m_token_index, ":"); }
    bool is_port_prefix() const { return is_non_special_pattern_char(m_token_index, ":"); }
    bool is_pathname_start() const { return is_non_special_pattern_char(m_token_index, "/"); }
    bool is_hash_prefix() const { return is_non_special_pattern_char(m_token_index, "#"); }
    bool is_ipv6_open() const { return is_non_special_pattern_char(m_token_index, "["); }
    bool is_ipv6_close() const { return is_non_special_pattern_char(m_token_index, "]"); }
    bool is_group_open() const { return m_tokens[m_token_index].type == TokenType::Open; }
    bool is_group_close() const { return m_tokens[m_token_index].type == TokenType::Close; }

    bool is_search_prefix() const
    {
        if (is_non_special_pattern_char(m_token_index, "?"))
            return true;
        if (safe_token(m_token_index).value != "?")
            return false;
        if (m_token_index == 0)
            return true;
        // A "?" after a group is its modifier, not the start of the search.
        auto previous_type = safe_token(m_token_index - 1).type;
        return previous_type != TokenType::Name && previous_type != TokenType::Regexp && previous_type != TokenType::Close && previous_type != TokenType::Asterisk;
    }

    std::string make_component_string() const
    {
        auto const& token = safe_token(m_token_index);
        size_t start = safe_token(m_component_start).index;
        size_t end = token.index;
        if (end < start)
            return std::string();
        return std::string(m_input.substr(start, end - start));
    }

    ErrorOr<void> compute_protocol_matches_special_scheme()
    {
        auto protocol = TRY(compile_component(make_component_string(), canonicalize_protocol, default_options));
        if (protocol_component_matches_special_scheme(protocol))
            m_protocol_matches_special_scheme = true;
        return {};
    }

    std::string_view m_input;
    std::vector<Token> m_tokens;
    UrlPatternInit m_result;
    size_t m_component_start { 0 };
    size_t m_token_index { 0 };
    size_t m_token_increment { 1 };
    size_t m_group_depth { 0 };
    // Signed: a "]" without "[" leaves it below zero, and then no ":" starts
    // the port.
    int64_t m_hostname_ipv6_bracket_depth { 0 };
    bool m_protocol_matches_special_scheme { false };
    State m_state { State::Init };
};

} // namespace

struct UrlPattern::Compiled {
    std::array<CompiledComponent, component_count> components;
};

ErrorOr<UrlPatternInit> UrlPattern::parse_constructor_string(std::string_view input)
{
    return ConstructorStringParser(input).parse();
}

ErrorOr<UrlPattern> UrlPattern::create(UrlPatternInit const& init, UrlPatternOptions options)
{
    auto processed = TRY(process_init(init, InitType::Pattern, {}));
    for (size_t i = 0; i < component_count; ++i) {
        auto& field = field_of(processed, static_cast<Component>(i));
        if (!field)
            field = "*";
    }
    auto default_port = Url::is_special_scheme(*processed.protocol) ? Url::default_port_for_scheme(*processed.protocol) : std::nullopt;
    if (default_port && *processed.port == std::to_string(*default_port))
        processed.port = std::string();

    auto compiled = std::make_shared<Compiled>();
    auto& components = compiled->components;
    auto compile = [&](Component component, EncodingCallback encode, ParseOptions const& parse_options) -> ErrorOr<void> {
        components[index_of(component)] = TRY(compile_component(*field_of(processed, component), encode, parse_options));
        return {};
    };
    ParseOptions case_options = default_options;
    case_options.ignore_case = options.ignore_case;
    ParseOptions path_options = pathname_options;
    path_options.ignore_case = options.ignore_case;

    TRY(compile(Component::Protocol, canonicalize_protocol, default_options));
    TRY(compile(Component::Username, canonicalize_userinfo, default_options));
    TRY(compile(Component::Password, canonicalize_userinfo, default_options));
    if (hostname_pattern_is_ipv6_address(*processed.hostname))
        TRY(compile(Component::Hostname, canonicalize_ipv6_hostname, hostname_options));
    else
        TRY(compile(Component::Hostname, canonicalize_hostname, hostname_options));
    TRY(compile(Component::Port, canonicalize_port_without_protocol, default_options));
    if (protocol_component_matches_special_scheme(components[index_of(Component::Protocol)]))
        TRY(compile(Component::Pathname, canonicalize_pathname, path_options));
    else
        TRY(compile(Component::Pathname, canonicalize_opaque_pathname, case_options));
    TRY(compile(Component::Search, canonicalize_search, case_options));
    TRY(compile(Component::Hash, canonicalize_hash, case_options));
    return UrlPattern(std::move(compiled));
}

ErrorOr<UrlPattern> UrlPattern::create(std::string_view constructor_string, std::optional<std::string_view> base_url, UrlPatternOptions options)
{
    auto init = TRY(parse_constructor_string(constructor_string));
    if (!base_url && !init.protocol)
        return invalid("a pattern without a protocol needs a base URL");
    if (base_url)
        init.base_url = std::string(*base_url);
    return create(init, options);
}

bool UrlPattern::test(Url const& url) const
{
    auto const& c = m_compiled->components;
    auto passes = [&](Component component, auto&& read) {
        auto const& compiled = c[index_of(component)];
        // Skip building the input text when any text passes.
        return compiled.shape == Shape::MatchesAll || component_matches(compiled, read());
    };
    static std::string const empty;
    return passes(Component::Protocol, [&]() -> std::string const& { return url.scheme(); })
        && passes(Component::Username, [&]() -> std::string const& { return url.username(); })
        && passes(Component::Password, [&]() -> std::string const& { return url.password(); })
        && passes(Component::Hostname, [&] { return url.hostname(); })
        && passes(Component::Port, [&] {
               // At most five digits: no allocation.
               std::array<char, 8> digits {};
               auto port = url.port_number();
               size_t length = port ? static_cast<size_t>(std::to_chars(digits.data(), digits.data() + digits.size(), *port).ptr - digits.data()) : 0;
               return std::string(digits.data(), length);
           })
        && passes(Component::Pathname, [&] { return url.pathname(); })
        && passes(Component::Search, [&]() -> std::string const& { return url.query() ? *url.query() : empty; })
        && passes(Component::Hash, [&]() -> std::string const& { return url.fragment() ? *url.fragment() : empty; });
}

bool UrlPattern::test(std::string_view input, std::optional<std::string_view> base_url) const
{
    std::optional<Url> base;
    if (base_url) {
        auto parsed_base = Url::parse(*base_url);
        if (parsed_base.is_error())
            return false;
        base = parsed_base.release_value();
    }
    auto url = Url::parse(input, base ? &*base : nullptr);
    if (url.is_error())
        return false;
    return test(url.value());
}

bool UrlPattern::test(UrlPatternInit const& input) const
{
    UrlPatternInit empty_components;
    for (size_t i = 0; i < component_count; ++i)
        field_of(empty_components, static_cast<Component>(i)) = std::string();
    auto processed = process_init(input, InitType::Url, std::move(empty_components));
    if (processed.is_error())
        return false;
    for (size_t i = 0; i < component_count; ++i) {
        auto component = static_cast<Component>(i);
        if (!component_matches(m_compiled->components[i], *field_of(processed.value(), component)))
            return false;
    }
    return true;
}

std::string const& UrlPattern::pattern_text(Component component) const
{
    return m_compiled->components[index_of(component)].pattern_text;
}

} // namespace casement
