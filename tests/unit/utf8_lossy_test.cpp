#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace casement;

namespace {

constexpr char const* R = "\xef\xbf\xbd"; // U+FFFD

struct Case {
    std::string bytes;
    std::string expected;
};

class Utf8Lossy : public ::testing::TestWithParam<Case> { };

TEST_P(Utf8Lossy, ReplacesEachMaximalIllFormedSubsequenceOnce)
{
    EXPECT_EQ(utf8_lossy(GetParam().bytes), GetParam().expected);
    EXPECT_EQ(utf8_lossy(std::string(GetParam().bytes)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Utf8, Utf8Lossy,
    ::testing::Values(Case { "plain", "plain" }, Case { "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" },
        Case { "\xff", R }, Case { "a\x80z", std::string("a") + R + "z" },
        // A truncated sequence is one replacement, whatever its length.
        Case { "\xe2\x82", R }, Case { "\xf0\x9f\x98", R }, Case { "\xe2\x82z", std::string(R) + "z" },
        // Overlong forms, surrogates and values above U+10FFFF.
        Case { "\xc0\xaf", std::string(R) + R }, Case { "\xe0\x80\xaf", std::string(R) + R + R },
        Case { "\xed\xa0\x80", std::string(R) + R + R }, Case { "\xf4\x90\x80\x80", std::string(R) + R + R + R },
        Case { std::string("\0", 1), std::string("\0", 1) }));

} // namespace
