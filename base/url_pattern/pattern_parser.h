#pragma once

// The pattern parser: turns a component's pattern string into its parts, and
// writes a part list back as the normalised pattern string.

#include "base/error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace casement::url_pattern_internals {

enum class PartType : uint8_t { FixedText, SegmentWildcard, FullWildcard };
enum class Modifier : uint8_t { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
    PartType type;
    Modifier modifier;
    std::string value; // the fixed text of a FixedText part
    std::string name; // the group name; a number for unnamed groups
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

constexpr ParseOptions kDefaultOptions { "", "", false };
constexpr ParseOptions kHostnameOptions { ".", "", false };
constexpr ParseOptions kPathnameOptions { "/", "/", false };

using EncodingCallback = ErrorOr<std::string> (*)(std::string_view);

std::string segment_wildcard_regexp(ParseOptions const& options);

constexpr std::string_view kFullWildcardRegexp = ".*";

ErrorOr<std::vector<Part>> parse_pattern_string(std::string_view input, ParseOptions const& options, EncodingCallback encode);

std::string escape_pattern_string(std::string_view input);
std::string generate_pattern_string(std::vector<Part> const& parts, ParseOptions const& options);

} // namespace casement::url_pattern_internals
