#include "bridge/dispatch/command_call.h"

#include "support/bridge_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace casement;
using namespace casement::testing;

namespace {

CommandCall call_with(InvocationBody body, std::string key = "plugin:window|title")
{
    return CommandCall(CommandCall::Parts {
        .command_key = std::move(key),
        .caller = {},
        .requesting_address = url(kLocalPage),
        .origin = OriginClass::local(),
        .body = std::move(body),
        .headers = {},
        .granted = std::nullopt,
        .scopes = nullptr,
    });
}

std::string message_of(ErrorOr<std::string> const& result)
{
    return result.is_error() ? result.error().message() : "<value " + result.value() + ">";
}

TEST(CommandArguments, ReadsNamedMembersOfTheJsonPayload)
{
    auto call = call_with(nlohmann::json { { "label", "main" }, { "rid", 7 }, { "maybe", nullptr } });
    EXPECT_EQ(message_of(call.argument<std::string>("label")), "<value main>");
    auto rid = call.argument<uint32_t>("rid");
    ASSERT_FALSE(rid.is_error());
    EXPECT_EQ(rid.value(), 7u);

    auto absent = call.optional_argument<std::string>("absent");
    ASSERT_FALSE(absent.is_error());
    EXPECT_FALSE(absent.value().has_value());
    auto null = call.optional_argument<std::string>("maybe");
    ASSERT_FALSE(null.is_error());
    EXPECT_FALSE(null.value().has_value());
    auto present = call.optional_argument<std::string>("label");
    ASSERT_FALSE(present.is_error());
    EXPECT_EQ(present.value(), "main");
}

struct ArgumentFailureCase {
    char const* name;
    InvocationBody body;
    bool optional;
    std::string expected;
};

class ArgumentFailure : public ::testing::TestWithParam<ArgumentFailureCase> { };

TEST_P(ArgumentFailure, IsWrappedAsInvalidArgs)
{
    auto call = call_with(GetParam().body);
    std::string message;
    if (GetParam().optional) {
        auto result = call.optional_argument<uint32_t>("rid");
        ASSERT_TRUE(result.is_error());
        message = result.error().message();
    } else {
        auto result = call.argument<uint32_t>("rid");
        ASSERT_TRUE(result.is_error());
        message = result.error().message();
    }
    EXPECT_EQ(message, GetParam().expected);
}

std::string const wrapper = "invalid args `rid` for command `title`: ";

INSTANTIATE_TEST_SUITE_P(CommandArguments, ArgumentFailure,
    ::testing::Values(
        ArgumentFailureCase { "Missing", nlohmann::json::object(), false, wrapper + "command title missing required key rid" },
        ArgumentFailureCase {
            "PayloadNotAnObject", nlohmann::json::array({ 1 }), false, wrapper + "command title missing required key rid" },
        ArgumentFailureCase {
            "NullIsNotAValue", nlohmann::json { { "rid", nullptr } }, false, wrapper + "type must be an integer, but is null" },
        ArgumentFailureCase { "BytesPayload", RawBytes { 1, 2 }, false,
            wrapper + "command title expected a value for key rid but the IPC call used a bytes payload" },
        ArgumentFailureCase { "BytesPayloadOptional", RawBytes {}, true,
            wrapper + "command title expected a value for key rid but the IPC call used a bytes payload" },
        ArgumentFailureCase { "WrongShape", nlohmann::json { { "rid", "7" } }, false, wrapper + "type must be an integer, but is string" },
        ArgumentFailureCase {
            "WrongShapeOptional", nlohmann::json { { "rid", true } }, true, wrapper + "type must be an integer, but is boolean" },
        ArgumentFailureCase { "Negative", nlohmann::json { { "rid", -1 } }, false, wrapper + "integer -1 is out of range" },
        ArgumentFailureCase {
            "Above32Bits", nlohmann::json { { "rid", 4294967296 } }, false, wrapper + "integer 4294967296 is out of range" },
        ArgumentFailureCase { "Fraction", nlohmann::json { { "rid", 1.5 } }, false, wrapper + "type must be an integer, but is number" }),
    [](auto const& instance) { return std::string(instance.param.name); });

TEST(CommandArguments, WrongShapeOfATextUsesTheJsonReadersMessage)
{
    auto call = call_with(nlohmann::json { { "label", 5 } });
    EXPECT_EQ(
        message_of(call.argument<std::string>("label")), "invalid args `label` for command `title`: type must be string, but is number");
}

TEST(CommandArguments, NamesTheCommandOfTheKey)
{
    auto call = call_with(nlohmann::json::object(), "plugin:path|resolve_directory|ignored");
    EXPECT_EQ(call.module_name(), "path");
    EXPECT_EQ(call.command_name(), "resolve_directory");
    EXPECT_EQ(message_of(call.argument<std::string>("directory")),
        "invalid args `directory` for command `resolve_directory`: command resolve_directory missing required key directory");
}

// A scope entry of the probe module: {"path": text}.
struct PathEntry {
    std::string path;
};

void from_json(nlohmann::json const& value, PathEntry& entry)
{
    value.at("path").get_to(entry.path);
}

struct ScopeFixture {
    std::shared_ptr<GrantTableGuard> grants = std::make_shared<GrantTableGuard>(probe_grants());
    std::shared_ptr<ScopeReader const> scopes = std::make_shared<ScopeReader>(grants);

    CommandCall call(std::string key, OriginClass origin)
    {
        auto granted = grants->lookup(key, "main", "main", origin);
        return CommandCall(CommandCall::Parts {
            .command_key = std::move(key),
            .caller = {},
            .requesting_address = url(kLocalPage),
            .origin = std::move(origin),
            .body = nlohmann::json::object(),
            .headers = {},
            .granted = std::move(granted),
            .scopes = scopes,
        });
    }
};

std::vector<std::string> paths(std::vector<PathEntry> const& entries)
{
    std::vector<std::string> result;
    for (auto const& entry : entries)
        result.push_back(entry.path);
    return result;
}

TEST(CommandScope, ConcatenatesTheScopesOfTheMatchingGrants)
{
    ScopeFixture fixture;
    auto local = fixture.call("plugin:probe|scoped", OriginClass::local()).command_scope<PathEntry>();
    ASSERT_FALSE(local.is_error()) << local.error().message();
    EXPECT_EQ(paths(local.value().allow), (std::vector<std::string> { "docs/*" }));
    EXPECT_EQ(paths(local.value().deny), (std::vector<std::string> { "docs/secret" }));

    // Without scope ids, or without grants, the scope is empty.
    auto unscoped = fixture.call("plugin:probe|echo", OriginClass::local()).command_scope<PathEntry>();
    ASSERT_FALSE(unscoped.is_error());
    EXPECT_TRUE(unscoped.value().allow.empty());
    EXPECT_TRUE(unscoped.value().deny.empty());
    auto ungranted = fixture.call("plugin:probe|unknown", OriginClass::local()).command_scope<PathEntry>();
    ASSERT_FALSE(ungranted.is_error());
    EXPECT_TRUE(ungranted.value().allow.empty());
}

TEST(ModuleScope, IsConvertedOncePerModuleAndEntryType)
{
    ScopeFixture fixture;
    auto first = fixture.call("plugin:probe|echo", OriginClass::local()).module_scope<nlohmann::json>();
    auto second = fixture.call("plugin:probe|scoped", OriginClass::local()).module_scope<nlohmann::json>();
    ASSERT_FALSE(first.is_error());
    ASSERT_FALSE(second.is_error());
    EXPECT_EQ(first.value().get(), second.value().get());
    EXPECT_EQ(first.value()->allow, (std::vector<nlohmann::json> { { { "path", "*" } }, { { "path", 7 } } }));
    EXPECT_TRUE(first.value()->deny.empty());
}

TEST(ModuleScope, ValueThatDoesNotConvertFailsTheCall)
{
    ScopeFixture fixture;
    auto scope = fixture.call("plugin:probe|echo", OriginClass::local()).module_scope<PathEntry>();
    ASSERT_TRUE(scope.is_error());
    EXPECT_EQ(scope.error().message(), "error deserializing scope: type must be string, but is number");
}

TEST(ModuleScope, ModuleWithoutScopeHasEmptyLists)
{
    ScopeFixture fixture;
    auto scope = fixture.call("plugin:other|x", OriginClass::local()).module_scope<PathEntry>();
    ASSERT_FALSE(scope.is_error());
    EXPECT_TRUE(scope.value()->allow.empty());
    EXPECT_TRUE(scope.value()->deny.empty());
}

} // namespace
