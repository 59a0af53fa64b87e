#pragma once

// Shell wildcard patterns as window and web-view labels use them: "?" one
// character, "*" any run, "[...]" one character of a set or range ("[!...]"
// negated), everything else literal. A pattern must match the whole text;
// letter case counts, and "/" and a leading "." are ordinary characters.
//
// Characters are Unicode code points of UTF-8 text (a byte that is not part
// of a valid sequence counts as one character of its own). Inside brackets a
// "]" right after "[" or "[!" is a member, "-" first or last is a member, and
// a range whose end is below its start matches nothing. As with fnmatch(3),
// a "[" without a closing "]" is an ordinary character. A backslash is an
// ordinary character too: write "[*]" to match a literal "*".

#include "base/error.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

class ShellGlob {
public:
    // Every text is a valid pattern; the result is fallible so that callers
    // compiling label lists treat it like the other pattern readers.
    static ErrorOr<ShellGlob> compile(std::string_view pattern);

    bool matches(std::string_view text) const;
    std::string const& source() const { return m_source; }

    struct Range {
        char32_t first;
        char32_t last;
    };
    struct Token {
        enum class Kind : uint8_t { Literal, AnyChar, AnyRun, Set };
        Kind kind;
        bool negated { false }; // Set only
        char32_t literal { 0 }; // Literal only
        std::vector<Range> ranges {}; // Set only; a single member is a range of one
    };

private:
    std::string m_source;
    std::vector<Token> m_tokens;
};

} // namespace casement
