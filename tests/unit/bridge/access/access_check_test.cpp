#include "bridge/access/access_check.h"

#include "support/bridge_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace casement;
using namespace casement::testing;

namespace {

GrantTableGuard const& compiled_in_guard()
{
    static GrantTableGuard const guard(compiled_in_grants());
    return guard;
}

OriginClass development_page()
{
    return OriginClass::remote(url("https://dev.quillet.norvane-apps.com/?desktop=1"));
}

struct AccessCase {
    char const* name;
    std::string key;
    std::string window;
    bool local;
    std::string remote_address; // when not local
    bool passes;
    size_t grants; // when passing
};

class AccessDecision : public ::testing::TestWithParam<AccessCase> { };

TEST_P(AccessDecision, FollowsTheGrants)
{
    auto const& c = GetParam();
    AccessCheck check(compiled_in_guard());
    OriginClass origin = c.local ? OriginClass::local() : OriginClass::remote(url(c.remote_address));
    auto decision = check.check(parse_command_key(c.key), c.window, c.window, origin);
    if (!c.passes) {
        ASSERT_TRUE(decision.is_error());
        EXPECT_EQ(decision.error().message(), "Command " + c.key + " not allowed by ACL");
        return;
    }
    ASSERT_FALSE(decision.is_error()) << decision.error().message();
    EXPECT_EQ(decision.value() ? decision.value()->size() : 0u, c.grants);
}

constexpr char const* dev = "https://dev.quillet.norvane-apps.com/lists?desktop=1";
constexpr char const* elsewhere = "https://evil.example/";

INSTANTIATE_TEST_SUITE_P(AccessCheck, AccessDecision,
    ::testing::Values(AccessCase { "GrantedKeyFromDevelopment", "plugin:app|version", "main", false, dev, true, 1 },
        AccessCase { "GrantedKeyFromLocalPage", "plugin:window|title", "main", true, "", true, 1 },
        AccessCase { "OpenUrlLocalMatchesTwice", "plugin:opener|open_url", "main", true, "", true, 2 },
        AccessCase { "RefusedWindowCommand", "plugin:window|set_title", "main", false, dev, false, 0 },
        AccessCase { "LogIsRefused", "plugin:log|log", "main", true, "", false, 0 },
        AccessCase { "ModuleKeyWithoutBar", "plugin:app", "main", true, "", false, 0 },
        AccessCase { "GrantedKeyWithSecondBar", "plugin:app|version|x", "main", false, dev, false, 0 },
        AccessCase { "OtherWindow", "plugin:app|version", "settings", false, dev, false, 0 },
        AccessCase { "WindowLabelCaseMatters", "plugin:app|version", "Main", true, "", false, 0 },
        AccessCase { "UnknownOrigin", "plugin:app|version", "main", false, elsewhere, false, 0 },
        AccessCase { "HttpInsteadOfHttps", "plugin:app|version", "main", false, "http://dev.quillet.norvane-apps.com/", false, 0 },
        AccessCase { "ApplicationKeyFromRemotePage", "greet", "main", false, dev, false, 0 },
        AccessCase { "ApplicationKeyFromLocalPagePassesWithoutGrants", "greet", "main", true, "", true, 0 },
        AccessCase { "ApplicationKeyFromLocalPageInAnyWindow", "greet", "other", true, "", true, 0 },
        AccessCase { "FetchFromAnywhere", "plugin:__CASEMENT_CHANNEL__|fetch", "other", false, elsewhere, true, 0 },
        AccessCase { "FetchFromLocalPage", "plugin:__CASEMENT_CHANNEL__|fetch", "main", true, "", true, 0 },
        AccessCase { "GrantedButUnservedTrayKey", "plugin:tray|new", "main", false, dev, true, 1 }),
    [](auto const& instance) { return std::string(instance.param.name); });

TEST(AccessCheck, DenialCoversTheOriginWhateverTheLabels)
{
    // A capability that both allows and denies "echo": the denial wins for
    // every window, also one that only the allowing grants would match.
    constexpr std::string_view catalogue = R"({"modules": {"probe": {"commands": ["echo"], "default": ["allow-echo", "deny-echo"]}}})";
    constexpr std::string_view capability
        = R"({"windows": ["main"], "webviews": [], "local": true, "remote": [], "permissions": ["probe:default"]})";
    auto table = GrantTable::resolve(catalogue, capability, kDevOrigin, kProdOrigin);
    ASSERT_FALSE(table.is_error()) << table.error().message();
    GrantTableGuard guard(table.release_value());
    AccessCheck check(guard);

    auto local = check.check(parse_command_key("plugin:probe|echo"), "main", "main", OriginClass::local());
    ASSERT_TRUE(local.is_error());
    EXPECT_EQ(local.error().message(), "Command plugin:probe|echo not allowed by ACL");
    EXPECT_TRUE(check.check(parse_command_key("plugin:probe|echo"), "other", "other", OriginClass::local()).is_error());
}

TEST(AccessCheck, RefusalNamesTheKeyAsReceived)
{
    AccessCheck check(compiled_in_guard());
    auto decision = check.check(parse_command_key("plugin:window|set_title"), "main", "main", development_page());
    ASSERT_TRUE(decision.is_error());
    EXPECT_EQ(decision.error().message(), "Command plugin:window|set_title not allowed by ACL");
}

} // namespace

// The bridge parses a call's key once and the check judges that address: an
// address's kind decides, and its key is the one the refusal names.
TEST(AccessCheck, JudgesTheAddressTheBridgeParsed)
{
    AccessCheck check(compiled_in_guard());
    std::string const key = "greet";
    CommandAddress address = parse_command_key(key);
    EXPECT_EQ(address.key, key);
    EXPECT_FALSE(check.check(address, "main", "main", OriginClass::local()).is_error());
    address.is_module_key = true;
    auto refused = check.check(address, "main", "main", OriginClass::local());
    ASSERT_TRUE(refused.is_error());
    EXPECT_EQ(refused.error().message(), "Command greet not allowed by ACL");
}

// One check answers a call as a fresh one would, whichever call it answered
// before: each ordered pair of calls, on one check, against a fresh check.
TEST(AccessCheck, AnswersEachCallAsAFreshCheckWouldAfterAnyOther)
{
    struct Call {
        std::string key;
        std::string window;
        std::string web_view;
        std::optional<std::string> remote_address; // none: a local page
    };
    std::string const long_label(300, 'm');
    Call const calls[] = {
        { "plugin:app|version", "main", "main", "https://dev.quillet.norvane-apps.com/lists?desktop=1" },
        { "plugin:app|version", "main", "main", "https://dev.quillet.norvane-apps.com/lists?desktop=2" },
        { "plugin:app|version", "main", "main", "https://evil.example/" },
        { "plugin:app|version", "main", "main", "http://dev.quillet.norvane-apps.com/" },
        { "plugin:app|version", "main", "main", std::nullopt },
        { "plugin:app|version", "settings", "main", std::nullopt },
        { "plugin:app|version", "main", "settings", std::nullopt },
        { "plugin:app|version", long_label, long_label, std::nullopt },
        { "plugin:window|title", "main", "main", std::nullopt },
        { "plugin:window|set_title", "main", "main", "https://dev.quillet.norvane-apps.com/" },
        { "plugin:opener|open_url", "main", "main", std::nullopt },
        { "greet", "main", "main", std::nullopt },
        { "greet", "main", "main", "https://dev.quillet.norvane-apps.com/" },
    };
    auto origin_of
        = [](Call const& call) { return call.remote_address ? OriginClass::remote(url(*call.remote_address)) : OriginClass::local(); };
    auto summary = [](ErrorOr<std::optional<GrantedCalls>> const& decision) {
        if (decision.is_error())
            return decision.error().message();
        return "granted " + std::to_string(decision.value() ? decision.value()->size() : 0);
    };
    for (auto const& first : calls) {
        for (auto const& second : calls) {
            AccessCheck check(compiled_in_guard());
            auto before = check.check(parse_command_key(first.key), first.window, first.web_view, origin_of(first));
            EXPECT_EQ(summary(before),
                summary(
                    AccessCheck(compiled_in_guard()).check(parse_command_key(first.key), first.window, first.web_view, origin_of(first))));
            auto again = check.check(parse_command_key(second.key), second.window, second.web_view, origin_of(second));
            AccessCheck fresh(compiled_in_guard());
            auto expected = fresh.check(parse_command_key(second.key), second.window, second.web_view, origin_of(second));
            EXPECT_EQ(summary(again), summary(expected)) << first.key << " then " << second.key;
        }
    }
    // The same call twice, and an address's kind changed under the same key.
    AccessCheck check(compiled_in_guard());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(summary(check.check(parse_command_key("greet"), "main", "main", OriginClass::local())), "granted 0");
    CommandAddress address = parse_command_key("greet");
    address.is_module_key = true;
    EXPECT_EQ(summary(check.check(address, "main", "main", OriginClass::local())), "Command greet not allowed by ACL");
}
