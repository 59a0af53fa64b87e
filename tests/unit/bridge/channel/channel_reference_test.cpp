#include "bridge/channel/channel_reference.h"
#include "base/decimal_u32.h"

#include <gtest/gtest.h>

using namespace casement;
using namespace std::string_view_literals;

TEST(ChannelReference, ParsesTheChannelIdOrRefuses)
{
    struct Case {
        std::string_view text;
        std::optional<CallbackId> id;
    };
    Case const cases[] = {
        { "__CHANNEL__:0", 0 },
        { "__CHANNEL__:42", 42 },
        { "__CHANNEL__:+42", 42 },
        { "__CHANNEL__:0007", 7 },
        { "__CHANNEL__:4294967295", 4294967295u },
        { "__CHANNEL__:4294967296", std::nullopt },
        { "__CHANNEL__:99999999999999999999999", std::nullopt },
        { "__CHANNEL__:-1", std::nullopt },
        { "__CHANNEL__:+", std::nullopt },
        { "__CHANNEL__:", std::nullopt },
        { "__CHANNEL__: 1", std::nullopt },
        { "__CHANNEL__:1 ", std::nullopt },
        { "__CHANNEL__:0x10", std::nullopt },
        { "__CHANNEL__:++1", std::nullopt },
        { "__channel__:1", std::nullopt },
        { "42", std::nullopt },
        { "CHANNEL:42", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& c : cases) {
        auto id = parse_channel_reference(c.text);
        if (c.id) {
            ASSERT_FALSE(id.is_error()) << c.text;
            EXPECT_EQ(id.value(), *c.id) << c.text;
        } else {
            ASSERT_TRUE(id.is_error()) << c.text;
            EXPECT_EQ(id.error().message(),
                "invalid channel value `" + std::string(c.text) + "`, expected a string in the `__CHANNEL__:ID` format");
        }
    }
}

TEST(ChannelReference, ReadsOnlyStringArguments)
{
    EXPECT_EQ(read_channel_argument(nlohmann::json("__CHANNEL__:+9")).value(), 9u);
    struct Case {
        nlohmann::json value;
        std::string_view shown;
    };
    Case const cases[] = {
        { nlohmann::json(9), "9" },
        { nlohmann::json(nullptr), "null" },
        { nlohmann::json { { "id", 9 } }, R"({"id":9})" },
        { nlohmann::json::array({ "a\xff" }), "[\"a\xEF\xBF\xBD\"]" },
    };
    for (auto const& c : cases) {
        auto id = read_channel_argument(c.value);
        ASSERT_TRUE(id.is_error());
        EXPECT_EQ(
            id.error().message(), "invalid channel value `" + std::string(c.shown) + "`, expected a string in the `__CHANNEL__:ID` format");
    }
}

TEST(DecimalU32, AcceptsExactlyTheUnsigned32BitRange)
{
    EXPECT_EQ(parse_u32_decimal("+0"), 0u);
    EXPECT_EQ(parse_u32_decimal("4294967295"), 4294967295u);
    EXPECT_EQ(parse_u32_decimal(std::string(100000, '0') + "1"), 1u);
    for (std::string_view bad : { "4294967296"sv, "18446744073709551617"sv, "-0"sv, "1\0"sv, "\xd9\xa1"sv, "1e3"sv, "\t1"sv })
        EXPECT_FALSE(parse_u32_decimal(bad)) << bad;
}
