#pragma once

// The compiled form of a URL Pattern component and its matching.

#include "base/error.h"
#include "base/url_pattern/pattern_parser.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace casement::url_pattern_internals {

enum class Wildcard : uint8_t { None, Segment, Full };

struct MatchPart {
    std::string prefix;
    std::string suffix;
    Wildcard wildcard;
    bool optional; // may be absent
    bool repeatable; // may repeat as "suffix prefix wildcard"
};

enum class Shape : uint8_t {
    MatchesAll, // a lone "*": any input
    Exact, // fixed text only (or empty): one comparison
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

bool component_matches(CompiledComponent const& component, std::string_view input);
ErrorOr<CompiledComponent> compile_component(std::string_view input, EncodingCallback encode, ParseOptions const& options);
bool protocol_component_matches_special_scheme(CompiledComponent const& protocol);

} // namespace casement::url_pattern_internals
