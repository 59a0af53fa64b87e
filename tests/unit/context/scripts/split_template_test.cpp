#include "context/scripts/split_template.h"

#include <gtest/gtest.h>

namespace casement {
namespace {

TEST(SplitTemplate, DropsTheLeadingCommentLinesAndTheLastLineBreakAndFillsEveryPlace)
{
    auto split = SplitTemplate::create("// What it is.\n// Places: none named here.\nf(__RAW_a__, [__RAW_b__], __RAW_a__)\n", { "a", "b" });
    ASSERT_FALSE(split.is_error()) << split.error().message();
    EXPECT_EQ(split.value().text(), "f(__RAW_a__, [__RAW_b__], __RAW_a__)");
    EXPECT_EQ(split.value().fill({ "1", "x, y" }), "f(1, [x, y], 1)");
    EXPECT_EQ(split.value().fill({ "", "" }), "f(, [], )");
    // Moved, it still fills from its own text.
    SplitTemplate moved = std::move(split.value());
    EXPECT_EQ(moved.fill({ "2", "z" }), "f(2, [z], 2)");
}

TEST(SplitTemplate, RefusesPlacesThatDoNotMatchTheNames)
{
    EXPECT_TRUE(SplitTemplate::create("f(__RAW_a__)", {}).is_error()) << "a place without a name";
    EXPECT_TRUE(SplitTemplate::create("f(__RAW_a__)", { "a", "b" }).is_error()) << "a name without a place";
    EXPECT_TRUE(SplitTemplate::create("f(__TEMPLATE_a__, __RAW_b__)", { "a", "b" }).is_error()) << "a parsed place";
    EXPECT_TRUE(SplitTemplate::create("f(__RAW_a", { "a" }).is_error()) << "an unclosed place";
}

} // namespace
} // namespace casement
