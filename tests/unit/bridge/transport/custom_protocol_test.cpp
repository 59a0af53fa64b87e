#include "bridge/transport/custom_protocol.h"

#include "support/bridge_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

using namespace casement;
using namespace casement::testing;

namespace {

struct DecodeFailureCase {
    char const* name;
    std::function<void(ProtocolRequest&)> change;
    std::string expected_message;
};

class DecodeFailure : public ::testing::TestWithParam<DecodeFailureCase> { };

TEST_P(DecodeFailure, AnswersTheFirstFailingStepsMessage)
{
    auto request = post("plugin%3Aapp%7Cversion");
    GetParam().change(request);
    auto decoded = decode_custom_protocol_request(std::move(request));
    ASSERT_TRUE(decoded.is_error());
    EXPECT_EQ(decoded.error().message(), GetParam().expected_message);
}

void set(ProtocolRequest& request, std::string const& name, std::string const& value)
{
    request.headers.insert_or_assign(name, value);
}

void drop(ProtocolRequest& request, std::string const& name)
{
    request.headers.erase(name);
}

INSTANTIATE_TEST_SUITE_P(CustomProtocol, DecodeFailure,
    ::testing::Values(
        DecodeFailureCase { "ContentTypeThatIsNoMediaType", [](auto& r) { set(r, "Content-Type", "json"); }, "unknown content type" },
        DecodeFailureCase {
            "ContentTypeWithBadParameter", [](auto& r) { set(r, "Content-Type", "application/json; charset"); }, "unknown content type" },
        DecodeFailureCase { "JsonWithCharset", [](auto& r) { set(r, "Content-Type", "application/json; charset=utf-8"); },
            "content type application/json; charset=utf-8 is not implemented" },
        DecodeFailureCase {
            "TextPlain", [](auto& r) { set(r, "Content-Type", "text/plain"); }, "content type text/plain is not implemented" },
        DecodeFailureCase { "MissingInvokeKey", [](auto& r) { drop(r, "Casement-Invoke-Key"); }, "missing Casement-Invoke-Key header" },
        DecodeFailureCase { "InvokeKeyWithControlByte", [](auto& r) { set(r, "Casement-Invoke-Key", "abc\x01"); },
            "invoke key header value must be a string" },
        DecodeFailureCase { "MissingOrigin", [](auto& r) { drop(r, "Origin"); }, "missing Origin header" },
        DecodeFailureCase { "OriginWithNonAsciiByte", [](auto& r) { set(r, "Origin", "https://caf\xc3\xa9.example"); },
            "Origin header value must be a string" },
        DecodeFailureCase { "OpaqueOriginNull", [](auto& r) { set(r, "Origin", "null"); }, "Origin header is not a valid URL" },
        DecodeFailureCase { "RelativeOrigin", [](auto& r) { set(r, "Origin", "/index.html"); }, "Origin header is not a valid URL" },
        DecodeFailureCase { "MissingCallback", [](auto& r) { drop(r, "Casement-Callback"); }, "missing Casement-Callback header" },
        DecodeFailureCase {
            "CallbackWithDeleteByte", [](auto& r) { set(r, "Casement-Callback", "1\x7f"); }, "callback header value must be a string" },
        DecodeFailureCase { "CallbackAbove32Bits", [](auto& r) { set(r, "Casement-Callback", "4294967296"); },
            "callback header value must be a numeric string" },
        DecodeFailureCase {
            "NegativeCallback", [](auto& r) { set(r, "Casement-Callback", "-1"); }, "callback header value must be a numeric string" },
        DecodeFailureCase {
            "SignOnly", [](auto& r) { set(r, "Casement-Callback", "+"); }, "callback header value must be a numeric string" },
        DecodeFailureCase {
            "EmptyCallback", [](auto& r) { set(r, "Casement-Callback", ""); }, "callback header value must be a numeric string" },
        DecodeFailureCase {
            "CallbackWithSpace", [](auto& r) { set(r, "Casement-Callback", " 5"); }, "callback header value must be a numeric string" },
        DecodeFailureCase { "MissingErrorCallback", [](auto& r) { drop(r, "Casement-Error"); }, "missing Casement-Error header" },
        DecodeFailureCase {
            "ErrorCallbackNotANumber", [](auto& r) { set(r, "Casement-Error", "0x10"); }, "error header value must be a numeric string" },
        DecodeFailureCase { "NestingBeyondTheLimit",
            [](auto& r) {
                std::string deep = std::string(200, '[') + std::string(200, ']');
                r.body.assign(deep.begin(), deep.end());
            },
            "recursion limit exceeded" },
        // Several faults at once: the earliest step of the order wins.
        DecodeFailureCase { "ContentTypeBeforeKey",
            [](auto& r) {
                set(r, "Content-Type", "nonsense");
                drop(r, "Casement-Invoke-Key");
            },
            "unknown content type" },
        DecodeFailureCase { "KeyBeforeOrigin",
            [](auto& r) {
                drop(r, "Casement-Invoke-Key");
                drop(r, "Origin");
            },
            "missing Casement-Invoke-Key header" },
        DecodeFailureCase { "OriginBeforeCallbacks",
            [](auto& r) {
                set(r, "Origin", "null");
                drop(r, "Casement-Callback");
            },
            "Origin header is not a valid URL" },
        DecodeFailureCase { "CallbackBeforeErrorCallback",
            [](auto& r) {
                drop(r, "Casement-Callback");
                drop(r, "Casement-Error");
            },
            "missing Casement-Callback header" },
        DecodeFailureCase { "HeadersBeforeBody",
            [](auto& r) {
                drop(r, "Casement-Error");
                r.body = { '{' };
            },
            "missing Casement-Error header" }),
    [](auto const& instance) { return std::string(instance.param.name); });

TEST(CustomProtocol, InvalidJsonBodyFailsWithTheReadersMessage)
{
    auto decoded = decode_custom_protocol_request(post("plugin%3Aapp%7Cversion", "{\"a\":"));
    ASSERT_TRUE(decoded.is_error());
    EXPECT_TRUE(decoded.error().message().starts_with("parse error")) << decoded.error().message();
}

TEST(CustomProtocol, DecodesAWellFormedCall)
{
    auto request = post("plugin%3Awindow%7Ctitle", R"({"label":"main"})");
    request.headers.insert_or_assign("X-Extra", "kept");
    auto decoded = decode_custom_protocol_request(std::move(request));
    ASSERT_FALSE(decoded.is_error()) << decoded.error().message();
    auto const& call = decoded.value();
    EXPECT_EQ(call.command_key, "plugin:window|title");
    EXPECT_EQ(call.callback, 11u);
    EXPECT_EQ(call.error, 22u);
    EXPECT_EQ(call.requesting_address.href(), std::string(kDevOrigin) + "/");
    EXPECT_EQ(std::get<nlohmann::json>(call.body), nlohmann::json({ { "label", "main" } }));
    EXPECT_EQ(call.presented_key, test_key_text());
    EXPECT_EQ(call.headers.at("x-extra"), "kept");
}

struct BodyCase {
    char const* name;
    std::optional<std::string> content_type; // nullopt: header absent
    std::string body;
    std::variant<nlohmann::json, RawBytes> expected;
};

class BodyByContentType : public ::testing::TestWithParam<BodyCase> { };

TEST_P(BodyByContentType, ReadsTheBodyAsItsTypeSays)
{
    auto request = post("plugin%3Aapp%7Cversion", GetParam().body);
    if (GetParam().content_type)
        request.headers.insert_or_assign("Content-Type", *GetParam().content_type);
    else
        request.headers.erase("Content-Type");
    auto decoded = decode_custom_protocol_request(std::move(request));
    ASSERT_FALSE(decoded.is_error()) << decoded.error().message();
    EXPECT_EQ(decoded.value().body, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CustomProtocol, BodyByContentType,
    ::testing::Values(BodyCase { "EmptyJsonIsAnEmptyObject", "application/json", "", nlohmann::json::object() },
        BodyCase { "CapitalLettersAccepted", "APPLICATION/JSON", "[1,2]", nlohmann::json::array({ 1, 2 }) },
        BodyCase { "SurroundingSpacesIgnored", "  application/json\t", "true", nlohmann::json(true) },
        BodyCase { "NoContentTypeIsBytes", std::nullopt, "{}", RawBytes { '{', '}' } },
        BodyCase { "UnreadableContentTypeIsBytes", "application/json\x80", "{}", RawBytes { '{', '}' } },
        BodyCase { "OctetStream", "Application/Octet-Stream", "\x01\x02", RawBytes { 1, 2 } },
        BodyCase { "EmptyBytes", "application/octet-stream", "", RawBytes {} }),
    [](auto const& instance) { return std::string(instance.param.name); });

struct CallbackCase {
    char const* text;
    CallbackId expected;
};

class CallbackIds : public ::testing::TestWithParam<CallbackCase> { };

TEST_P(CallbackIds, AcceptsUnsigned32BitDecimals)
{
    auto request = post("plugin%3Aapp%7Cversion");
    request.headers.insert_or_assign("Casement-Callback", GetParam().text);
    request.headers.insert_or_assign("Casement-Error", GetParam().text);
    auto decoded = decode_custom_protocol_request(std::move(request));
    ASSERT_FALSE(decoded.is_error()) << decoded.error().message();
    EXPECT_EQ(decoded.value().callback, GetParam().expected);
    EXPECT_EQ(decoded.value().error, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(CustomProtocol, CallbackIds,
    ::testing::Values(
        CallbackCase { "+5", 5 }, CallbackCase { "0", 0 }, CallbackCase { "007", 7 }, CallbackCase { "4294967295", 4294967295u }));

struct KeyCase {
    std::string path;
    std::string expected_key;
};

class CommandKeyFromPath : public ::testing::TestWithParam<KeyCase> { };

TEST_P(CommandKeyFromPath, DropsTheSlashAndPercentDecodes)
{
    auto request = post("");
    request.path = GetParam().path;
    auto decoded = decode_custom_protocol_request(std::move(request));
    ASSERT_FALSE(decoded.is_error()) << decoded.error().message();
    EXPECT_EQ(decoded.value().command_key, GetParam().expected_key);
}

INSTANTIATE_TEST_SUITE_P(CustomProtocol, CommandKeyFromPath,
    ::testing::Values(KeyCase { "/plugin%3Aapp%7Cversion", "plugin:app|version" }, KeyCase { "/plugin:app|version", "plugin:app|version" },
        KeyCase { "/caf%C3%A9", "caf\xc3\xa9" },
        // Bytes that are not UTF-8 become replacement characters.
        KeyCase { "/a%FFb",
            "a\xef\xbf\xbd"
            "b" },
        KeyCase { "/%E2%82", "\xef\xbf\xbd" }, KeyCase { "/", "" }, KeyCase { "", "" }));

TEST(CustomProtocol, EveryResponseMayBeReadByAnyOrigin)
{
    std::vector<ProtocolResponse> responses = {
        preflight_response(),
        method_not_allowed_response(),
        request_failure_response("missing Origin header"),
        invocation_response(InvocationResult::ok_json("1")),
        invocation_response(InvocationResult::ok_bytes({ 1 })),
        invocation_response(InvocationResult::error("no")),
    };
    for (auto const& response : responses) {
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(header(response, "Access-Control-Expose-Headers"), "Casement-Response");
    }
}

TEST(CustomProtocol, PreflightAllowsEveryHeaderAndHasNoBody)
{
    auto response = preflight_response();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(header(response, "Access-Control-Allow-Headers"), "*");
    EXPECT_TRUE(response.body.empty());
}

TEST(CustomProtocol, FailuresOfTheRequestItselfArePlainTextWithoutResponseKind)
{
    auto not_allowed = method_not_allowed_response();
    EXPECT_EQ(not_allowed.status, 405);
    EXPECT_EQ(body_text(not_allowed), "only POST and OPTIONS are allowed");
    EXPECT_EQ(header(not_allowed, "Content-Type"), "text/plain");
    EXPECT_EQ(header(not_allowed, "Casement-Response"), "<absent>");

    auto failure = request_failure_response("unknown content type");
    EXPECT_EQ(failure.status, 500);
    EXPECT_EQ(body_text(failure), "unknown content type");
    EXPECT_EQ(header(failure, "Content-Type"), "text/plain");
    EXPECT_EQ(header(failure, "Casement-Response"), "<absent>");
}

struct AnswerCase {
    char const* name;
    InvocationResult result;
    std::string content_type;
    std::string kind;
    std::string body;
};

class AnswerTable : public ::testing::TestWithParam<AnswerCase> { };

TEST_P(AnswerTable, KeepsStatus200AndTellsKindByHeader)
{
    auto response = invocation_response(GetParam().result);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(header(response, "Content-Type"), GetParam().content_type);
    EXPECT_EQ(header(response, "Casement-Response"), GetParam().kind);
    EXPECT_EQ(body_text(response), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(CustomProtocol, AnswerTable,
    ::testing::Values(AnswerCase { "Json", InvocationResult::ok_json(R"({"a":1})"), "application/json", "ok", R"({"a":1})" },
        AnswerCase { "Bytes", InvocationResult::ok_bytes({ 'x', 0, 'y' }), "application/octet-stream", "ok", std::string("x\0y", 3) },
        AnswerCase { "Failure", InvocationResult::error("Command x not found"), "application/json", "error", "\"Command x not found\"" },
        AnswerCase { "FailureObject", InvocationResult::failure({ { "code", 3 } }), "application/json", "error", R"({"code":3})" },
        // A module message with bytes that are not UTF-8 is still answered.
        AnswerCase { "FailureNotUtf8", InvocationResult::error("bad \xff"), "application/json", "error", "\"bad \xef\xbf\xbd\"" }),
    [](auto const& instance) { return std::string(instance.param.name); });

} // namespace
