// Compilation of URL Pattern components and their matching.
//
// A part reads "prefix wildcard suffix"; a repeated one reads "prefix
// wildcard (suffix prefix wildcard)* suffix", and an optional one may be
// absent. Fixed text is a part whose prefix is the text and that has no
// wildcard. The matcher runs the automaton of the part list over the input
// once, keeping the set of live states per position in a small ring (a
// literal jumps ahead by at most its length), so no input makes it backtrack
// or recurse.

#include "base/url_pattern/matching.h"

#include "base/url_pattern/text.h"

#include <algorithm>
#include <array>
#include <bit>

namespace casement::url_pattern_internals {

namespace {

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

} // namespace

// Stands in for executing the component's regular expression
// (https://urlpattern.spec.whatwg.org/#generate-a-regular-expression-and-name-list
// and RegExpBuiltinExec in the match algorithm): the part list is matched
// directly, which the standard allows when no part is a "regexp" part.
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

namespace {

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

} // namespace

// https://urlpattern.spec.whatwg.org/#compile-a-component
ErrorOr<CompiledComponent> compile_component(std::string_view input, EncodingCallback encode, ParseOptions const& options)
{
    // 1. Let part list be the result of parsing the pattern string.
    auto parts = TRY(parse_pattern_string(input, options, encode));
    CompiledComponent component;
    // 7. Let pattern string be the result of generating a pattern string.
    component.pattern_text = generate_pattern_string(parts, options);
    // 2.-6. stand in: the parts become the matcher's parts (no regular
    //       expression is built; "regexp" parts were refused by the parser).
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

// https://urlpattern.spec.whatwg.org/#protocol-component-matches-a-special-scheme
bool protocol_component_matches_special_scheme(CompiledComponent const& protocol)
{
    for (auto scheme : { "ftp", "file", "http", "https", "ws", "wss" }) {
        if (component_matches(protocol, scheme))
            return true;
    }
    return false;
}

} // namespace casement::url_pattern_internals
