#include "context/scripts/json_embedding.h"

#include <gtest/gtest.h>

using namespace casement;

namespace {

// A JSON object text of exactly `size` bytes: {"k":"xxx…"}.
std::string object_text(size_t size)
{
    return "{\"k\":\"" + std::string(size - 8, 'x') + "\"}";
}

std::string array_text(size_t size)
{
    return "[\"" + std::string(size - 4, 'x') + "\"]";
}

std::string string_text(size_t size)
{
    return "\"" + std::string(size - 2, 'x') + "\"";
}

} // namespace

TEST(JsonEmbedding, WrapsOnlyLongObjectAndArrayTexts)
{
    struct Case {
        std::string text;
        bool wrapped;
    };
    Case const cases[] = {
        { object_text(10240), false }, { object_text(10241), true }, { array_text(10240), false }, { array_text(10241), true },
        { string_text(20000), false }, { " " + object_text(20000), false }, // does not begin with "{"
        { "", false }, { "null", false },
        // Short texts that could name the prototype in a literal.
        { R"({"__proto__":{"polluted":true}})", true }, { R"([{"a":{"__proto__":1}}])", true }, { R"({"\u005f_proto__":1})", true },
        { R"({"proto":"x"})", false }, { R"("__proto__")", false }, // a string is no object literal
    };
    for (auto const& c : cases) {
        auto expression = json_data_expression(c.text);
        if (c.wrapped)
            EXPECT_EQ(expression, json_parse_expression(c.text)) << c.text;
        else
            EXPECT_EQ(expression, c.text) << c.text.size();
    }
}

TEST(JsonEmbedding, EscapesBackslashesAndSingleQuotesOnly)
{
    EXPECT_EQ(json_parse_expression(R"({"a":"it's","b":"\\","c":"\"x\""})"), R"(JSON.parse('{"a":"it\'s","b":"\\\\","c":"\\"x\\""}'))");
    EXPECT_EQ(json_parse_expression(""), "JSON.parse('')");
    EXPECT_EQ(json_parse_expression("'"), R"(JSON.parse('\''))");
}

TEST(JsonEmbedding, PredictsTheExpressionLength)
{
    for (std::string text : { std::string(), std::string("''\\\\"), object_text(10241), std::string(R"({"a":"it's \\ \""})") })
        EXPECT_EQ(json_parse_expression_length(text), json_parse_expression(text).size()) << text;
}

TEST(JsonEmbedding, RefusesToWriteStringsThatAreNotUtf8)
{
    EXPECT_EQ(to_json_text(nlohmann::json { { "a", 1 } }).value(), R"({"a":1})");
    auto text = to_json_text(nlohmann::json("ok\xff"));
    ASSERT_TRUE(text.is_error());
    EXPECT_NE(text.error().message().find("UTF-8"), std::string::npos) << text.error().message();
}

TEST(JsonEmbedding, WritesBytesAsArrayOfNumbers)
{
    EXPECT_EQ(byte_array_json({}), "[]");
    uint8_t const bytes[] = { 0, 255, 7 };
    EXPECT_EQ(byte_array_json(bytes), "[0,255,7]");
}
