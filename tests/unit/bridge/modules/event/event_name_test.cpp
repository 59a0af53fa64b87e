#include "bridge/modules/event/event_name.h"

#include <gtest/gtest.h>

#include <string>

using namespace casement;

namespace {

struct NameCase {
    std::string name;
    bool valid;
};

class EventNameRule : public ::testing::TestWithParam<NameCase> { };

TEST_P(EventNameRule, AcceptsLettersDigitsAndFourSigns)
{
    auto const& [name, valid] = GetParam();
    auto parsed = EventName::parse(name);
    ASSERT_EQ(!parsed.is_error(), valid) << name;
    if (valid)
        EXPECT_EQ(parsed.value().text(), name);
    else
        EXPECT_EQ(parsed.error().message(), "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
}

INSTANTIATE_TEST_SUITE_P(EventName, EventNameRule,
    ::testing::Values(NameCase { "", true }, NameCase { "saved", true }, NameCase { "Item42", true }, NameCase { "a-b/c:d_e", true },
        NameCase { "casement://drag-drop", true }, NameCase { "caf\xC3\xA9", true }, // é
        NameCase { "\xE6\x97\xA5\xE6\x9C\xAC", true }, // 日本
        NameCase { "\xD9\xA3", true }, // Arabic-Indic digit three
        NameCase { "\xE2\x85\xAB", true }, // Roman numeral twelve (a letter number)
        NameCase { "\xF0\x9D\x90\x80", true }, // mathematical bold capital A, outside the BMP
        NameCase { "a b", false }, NameCase { "a.b", false }, NameCase { "a'b", false }, NameCase { "a\\b", false },
        NameCase { "a\"b", false }, NameCase { "tab\t", false }, NameCase { std::string("nul\0", 4), false },
        NameCase { "\xF0\x9F\x98\x80", false }, // an emoji is no letter
        NameCase { "\xE2\x80\xA8", false }, // line separator
        NameCase { "\xFF", false }, // not UTF-8
        NameCase { "caf\xC3", false }, // truncated sequence
        NameCase { "\xC1\x81", false }, // overlong "A"
        NameCase { "\xED\xA0\x80", false }, // surrogate
        NameCase { "\xF4\x90\x80\x80", false })); // past U+10FFFF

TEST(EventName, ArgumentMustBeAString)
{
    auto read = JsonConversion<EventName>::read(nlohmann::json(5));
    ASSERT_TRUE(read.is_error());
    EXPECT_EQ(read.error().message(), "type must be string, but is number");
}

} // namespace
