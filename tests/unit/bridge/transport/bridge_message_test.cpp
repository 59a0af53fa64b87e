#include "bridge/transport/bridge_message.h"

#include "support/bridge_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace casement;
using namespace casement::testing;

namespace {

TEST(BridgeMessage, ReadsEveryMember)
{
    auto text = message_text("plugin:window|title", { { "label", "main" } },
        { { "headers", { { "Casement-Channel-Id", "7" } } }, { "customProtocolIpcBlocked", true } });
    auto message = BridgeMessage::parse(text);
    ASSERT_FALSE(message.is_error()) << message.error().message();
    EXPECT_EQ(message.value().command_key, "plugin:window|title");
    EXPECT_EQ(message.value().callback, 11u);
    EXPECT_EQ(message.value().error, 22u);
    EXPECT_EQ(message.value().payload, nlohmann::json({ { "label", "main" } }));
    EXPECT_EQ(message.value().headers.at("casement-channel-id"), "7");
    EXPECT_TRUE(message.value().custom_protocol_ipc_blocked);
    EXPECT_EQ(message.value().presented_key, test_key_text());
}

class AbsentOptions : public ::testing::TestWithParam<std::string> { };

TEST_P(AbsentOptions, MeanNoHeadersAndNotBlocked)
{
    auto message = BridgeMessage::parse(GetParam());
    ASSERT_FALSE(message.is_error()) << message.error().message();
    EXPECT_TRUE(message.value().headers.empty());
    EXPECT_FALSE(message.value().custom_protocol_ipc_blocked);
}

INSTANTIATE_TEST_SUITE_P(BridgeMessage, AbsentOptions,
    ::testing::Values(R"({"cmd":"a","callback":1,"error":2,"payload":null,"__CASEMENT_INVOKE_KEY__":"k"})",
        R"({"cmd":"a","callback":1,"error":2,"payload":null,"options":null,"__CASEMENT_INVOKE_KEY__":"k"})",
        R"({"cmd":"a","callback":1,"error":2,"payload":null,"options":{},"__CASEMENT_INVOKE_KEY__":"k"})",
        R"({"cmd":"a","callback":1,"error":2,"payload":null,"options":{"headers":{}},"__CASEMENT_INVOKE_KEY__":"k"})"));

struct UnreadableCase {
    char const* name;
    std::string text;
    std::string expected;
};

class UnreadableMessage : public ::testing::TestWithParam<UnreadableCase> { };

TEST_P(UnreadableMessage, FailsWithTheReadersText)
{
    auto message = BridgeMessage::parse(GetParam().text);
    ASSERT_TRUE(message.is_error());
    EXPECT_EQ(message.error().message(), GetParam().expected);
}

nlohmann::json full_message()
{
    return { { "cmd", "a" }, { "callback", 1 }, { "error", 2 }, { "payload", nullptr }, { "__CASEMENT_INVOKE_KEY__", "k" } };
}

std::string without(char const* member)
{
    auto message = full_message();
    message.erase(member);
    return message.dump();
}

std::string with(char const* member, nlohmann::json value)
{
    auto message = full_message();
    message[member] = std::move(value);
    return message.dump();
}

INSTANTIATE_TEST_SUITE_P(BridgeMessage, UnreadableMessage,
    ::testing::Values(UnreadableCase { "MissingCmd", without("cmd"), "missing field `cmd`" },
        UnreadableCase { "MissingCallback", without("callback"), "missing field `callback`" },
        UnreadableCase { "MissingError", without("error"), "missing field `error`" },
        UnreadableCase { "MissingPayload", without("payload"), "missing field `payload`" },
        UnreadableCase { "MissingKey", without("__CASEMENT_INVOKE_KEY__"), "missing field `__CASEMENT_INVOKE_KEY__`" },
        UnreadableCase { "CmdNotAString", with("cmd", 5), "invalid type for field `cmd`: expected a string, found number" },
        UnreadableCase { "CallbackAbove32Bits", with("callback", 4294967296),
            "invalid value for field `callback`: 4294967296 is not an unsigned 32-bit integer" },
        UnreadableCase { "NegativeError", with("error", -1), "invalid value for field `error`: -1 is not an unsigned 32-bit integer" },
        UnreadableCase {
            "FractionalCallback", with("callback", 1.5), "invalid value for field `callback`: 1.5 is not an unsigned 32-bit integer" },
        UnreadableCase { "CallbackAsText", with("callback", "1"),
            "invalid type for field `callback`: expected an unsigned 32-bit integer, found string" },
        UnreadableCase {
            "OptionsNotAnObject", with("options", 3), "invalid type for field `options`: expected an object or null, found number" },
        UnreadableCase { "BlockedNotABoolean", with("options", { { "customProtocolIpcBlocked", "yes" } }),
            "invalid type for field `customProtocolIpcBlocked`: expected a boolean, found string" },
        UnreadableCase {
            "HeaderNameWithSpace", with("options", { { "headers", { { "Bad Name", "v" } } } }), "invalid header `Bad Name` `v`" },
        UnreadableCase {
            "HeaderValueWithNewline", with("options", { { "headers", { { "X-A", "a\nb" } } } }), "invalid header `X-A` `a\nb`" },
        UnreadableCase { "HeaderValueNotAString", with("options", { { "headers", { { "X-A", 1 } } } }), "invalid header `X-A` `1`" },
        UnreadableCase { "NotAnObject", "[1]", "invalid type: expected a message object, found array" },
        UnreadableCase { "TooDeep", std::string(129, '[') + std::string(129, ']'), "recursion limit exceeded" }),
    [](auto const& instance) { return std::string(instance.param.name); });

TEST(BridgeMessage, TextThatIsNotJsonFailsWithTheJsonReadersMessage)
{
    auto message = BridgeMessage::parse("{cmd");
    ASSERT_TRUE(message.is_error());
    EXPECT_TRUE(message.error().message().starts_with("parse error")) << message.error().message();
}

TEST(BridgeMessage, ConsoleErrorScriptQuotesTheMessageAsJson)
{
    EXPECT_EQ(console_error_script("missing field `cmd`"), R"(console.error("missing field `cmd`"))");
    EXPECT_EQ(console_error_script("a\"b</script>\n"), R"(console.error("a\"b</script>\n"))");
}

} // namespace
