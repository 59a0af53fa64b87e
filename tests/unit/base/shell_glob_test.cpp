#include "base/shell_glob.h"

#include <gtest/gtest.h>

using casement::ShellGlob;

namespace {

struct GlobCase {
    char const* pattern;
    char const* label;
    bool matches;
};

} // namespace

TEST(ShellGlob, MatchesWholeLabelsCaseSensitively)
{
    GlobCase const cases[] = {
        { "main", "main", true },
        { "main", "Main", false },
        { "main", "MAIN", false },
        { "main", "main2", false },
        { "main", "xmain", false },
        { "main", "mai", false },
        { "main", "", false },
        { "", "", true },
        { "", "main", false },
        { "*", "", true },
        { "*", "main", true },
        { "*", "a/b", true },
        { "*", ".hidden", true },
        { "m*", "main", true },
        { "m*", "Main", false },
        { "*n", "main", true },
        { "*a*n", "main", true },
        { "*a*n", "mainx", false },
        { "**", "x", true },
        { "m?in", "main", true },
        { "m?in", "mein", true },
        { "m?in", "min", false },
        { "m?in", "maain", false },
        { "?", "", false },
        { "?", "\xc3\xa9", true }, // one character, two bytes
        { "??", "\xc3\xa9", false },
        { "[!a]ain", "main", true },
        { "[!a]ain", "aain", false },
        { "[!a]ain", "ain", false },
        { "[ma]ain", "aain", true },
        { "[ma]ain", "bain", false },
        { "[a-z]ain", "main", true },
        { "[a-z]ain", "Main", false },
        { "[A-Za-z]ain", "Main", true },
        { "[!a-z]ain", "Main", true },
        { "[z-a]", "m", false }, // reversed range matches nothing
        { "[]]", "]", true }, // "]" first in the set is a member
        { "[!]]", "a", true },
        { "[!]]", "]", false },
        { "[a-]", "-", true },
        { "[-a]", "-", true },
        { "[*]", "*", true },
        { "[*]", "x", false },
        { "[?]", "?", true },
        { "[", "[", true }, // unterminated: literal
        { "[ab", "[ab", true },
        { "[ab", "a", false },
        { "[!]", "[!]", true },
        { ".hidden", ".hidden", true }, // a leading dot is ordinary
        { "?hidden", ".hidden", true },
        { "*hidden", ".hidden", true },
        { "a/b", "a/b", true }, // so is "/"
        { "a?b", "a/b", true },
        { "a*b", "a/x/b", true },
        { "a[/]b", "a/b", true },
        { "a\\*", "a\\x", true }, // backslash is not an escape
        { "a\\*", "a*", false },
        { "window-*", "window-1", true },
        { "window-*", "window", false },
    };
    for (auto const& c : cases) {
        auto glob = ShellGlob::compile(c.pattern);
        ASSERT_FALSE(glob.is_error()) << c.pattern;
        EXPECT_EQ(glob.value().matches(c.label), c.matches) << '"' << c.pattern << "\" vs \"" << c.label << '"';
        EXPECT_EQ(glob.value().source(), c.pattern);
    }
}

TEST(ShellGlob, StarsDoNotBacktrackExponentially)
{
    // A page cannot pick the pattern, but a label can be long; this must
    // finish promptly rather than explore every split.
    auto glob = ShellGlob::compile("*a*a*a*a*a*a*a*a*a*b").release_value();
    EXPECT_FALSE(glob.matches(std::string(5000, 'a')));
    EXPECT_TRUE(glob.matches(std::string(5000, 'a') + "b"));
}

TEST(ShellGlob, StrayBytesMatchOnlyThemselves)
{
    auto glob = ShellGlob::compile("a\xff").release_value();
    EXPECT_TRUE(glob.matches("a\xff"));
    EXPECT_FALSE(glob.matches("a\xfe"));
    EXPECT_TRUE(ShellGlob::compile("a?").release_value().matches("a\xff"));
    EXPECT_FALSE(ShellGlob::compile("a?").release_value().matches("a\xc3(")); // a stray byte and "(" are two characters
    EXPECT_TRUE(ShellGlob::compile("[\xc3\xa0-\xc3\xbf]").release_value().matches("\xc3\xa9"));
}
