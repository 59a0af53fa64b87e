#include "base/media_type.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace casement;

namespace {

TEST(MediaType, ReadsTypeSubtypeAndParameters)
{
    auto parsed = MediaType::parse(R"(Text/HTML ; charset=UTF-8;; q="a \"b\"";)");
    ASSERT_FALSE(parsed.is_error()) << parsed.error().message();
    EXPECT_EQ(parsed.value().type, "Text");
    EXPECT_EQ(parsed.value().subtype, "HTML");
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(parsed.value().parameters, (Parameters { { "charset", "UTF-8" }, { "q", "a \"b\"" } }));
}

class InvalidMediaType : public ::testing::TestWithParam<char const*> { };

TEST_P(InvalidMediaType, IsRefused)
{
    EXPECT_TRUE(MediaType::parse(GetParam()).is_error()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(MediaType, InvalidMediaType,
    ::testing::Values("", "json", "/json", "application/", "application /json", "application/json x", "a/b; c", "a/b; c=", "a/b; =d",
        "a/b; c=\"unterminated", "a/b; c=\"bad\\", "a(b)/c", "a/b; c=d e"));

} // namespace
