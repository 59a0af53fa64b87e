#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace casement;

namespace {

constexpr char const* R = "\xef\xbf\xbd"; // U+FFFD

struct Utf8Case {
    std::string bytes;
    std::string expected;
};

class Utf8Lossy : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(Utf8Lossy, ReplacesEachMaximalIllFormedSubsequenceOnce)
{
    EXPECT_EQ(utf8_lossy(GetParam().bytes), GetParam().expected);
    EXPECT_EQ(utf8_lossy(std::string(GetParam().bytes)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Utf8, Utf8Lossy,
    ::testing::Values(Utf8Case { "plain", "plain" },
        Utf8Case { "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" }, Utf8Case { "\xff", R },
        Utf8Case { "a\x80z", std::string("a") + R + "z" },
        // A truncated sequence is one replacement, whatever its length.
        Utf8Case { "\xe2\x82", R }, Utf8Case { "\xf0\x9f\x98", R }, Utf8Case { "\xe2\x82z", std::string(R) + "z" },
        // Overlong forms, surrogates and values above U+10FFFF.
        Utf8Case { "\xc0\xaf", std::string(R) + R }, Utf8Case { "\xe0\x80\xaf", std::string(R) + R + R },
        Utf8Case { "\xed\xa0\x80", std::string(R) + R + R }, Utf8Case { "\xf4\x90\x80\x80", std::string(R) + R + R + R },
        Utf8Case { std::string("\0", 1), std::string("\0", 1) }));

} // namespace
