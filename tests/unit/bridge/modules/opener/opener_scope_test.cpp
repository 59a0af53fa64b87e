#include "bridge/modules/opener/opener_scope.h"
#include "bridge/modules/opener/path_glob.h"
#include "base/verbatim_prefix.h"

#include "support/opener_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

using namespace casement;
using namespace casement::testing;

namespace {

ScopeValues<OpenerScopeEntry> scope_values(nlohmann::json const& allow, nlohmann::json const& deny = nlohmann::json::array())
{
    GrantScope raw;
    raw.allow.assign(allow.begin(), allow.end());
    raw.deny.assign(deny.begin(), deny.end());
    auto converted = convert_scope<OpenerScopeEntry>(raw);
    EXPECT_FALSE(converted.is_error()) << converted.error().message();
    return converted.is_error() ? ScopeValues<OpenerScopeEntry> {} : converted.release_value();
}

// The opener's own module scope in this program.
nlohmann::json const default_urls
    = nlohmann::json::parse(R"([{"url": "mailto:*"}, {"url": "tel:*"}, {"url": "http://*"}, {"url": "https://*"}])");

std::optional<std::string_view> no_program;

// ---- scope entries as the grants carry them

struct EntryCase {
    char const* json;
    char const* error; // nullptr: reads
};

class OpenerScopeEntryReading : public ::testing::TestWithParam<EntryCase> { };

TEST_P(OpenerScopeEntryReading, ReadsUrlAndPathEntriesAndRejectsOthers)
{
    auto entry = OpenerScopeEntry::from_json(nlohmann::json::parse(GetParam().json));
    if (GetParam().error) {
        ASSERT_TRUE(entry.is_error());
        EXPECT_EQ(entry.error().message(), GetParam().error);
    } else {
        EXPECT_FALSE(entry.is_error()) << entry.error().message();
    }
}

INSTANTIATE_TEST_SUITE_P(Opener, OpenerScopeEntryReading,
    ::testing::Values(EntryCase { R"({"url": "https://*"})", nullptr }, EntryCase { R"({"path": "/srv/**"})", nullptr },
        EntryCase { R"({"url": "x", "app": true})", nullptr }, EntryCase { R"({"url": "x", "app": "firefox"})", nullptr },
        EntryCase { R"({"url": "x", "app": null})", nullptr },
        EntryCase { R"("https://*")", "a scope entry must be an object with a \"url\" or a \"path\" member, but is string" },
        EntryCase { R"({})", "a scope entry must have a \"url\" or a \"path\" member" },
        EntryCase { R"({"url": 7})", "the member \"url\" of a scope entry must be a string, but is number" },
        EntryCase { R"({"path": ["/a"]})", "the member \"path\" of a scope entry must be a string, but is array" },
        EntryCase { R"({"url": "x", "app": 1})", "an application rule must be a boolean or a program name, but is number" }));

TEST(OpenerScope, ABadValueFailsTheWholeScopeWithTheDeserialisingMessage)
{
    GrantScope raw { .allow = { nlohmann::json { { "url", "https://*" } }, nlohmann::json { { "url", 7 } } }, .deny = {} };
    auto converted = convert_scope<OpenerScopeEntry>(raw);
    ASSERT_TRUE(converted.is_error());
    EXPECT_EQ(
        converted.error().message(), "error deserializing scope: the member \"url\" of a scope entry must be a string, but is number");
}

// ---- application rules

TEST(ApplicationRule, AdmitsCallsByTheProgramTheyName)
{
    auto rule_from = [](char const* json) { return ApplicationRule::from_json(nlohmann::json::parse(json)).release_value(); };
    struct {
        char const* rule;
        std::optional<std::string_view> program;
        bool admitted;
    } const cases[] = {
        { "null", std::nullopt, true },
        { "null", "firefox", false },
        { "null", "", false },
        { "true", std::nullopt, true },
        { "true", "anything", true },
        { "false", std::nullopt, false },
        { "false", "firefox", false },
        { R"("firefox")", "firefox", true },
        { R"("firefox")", "Firefox", false },
        { R"("firefox")", "firefox ", false },
        { R"("firefox")", std::nullopt, false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(rule_from(c.rule).admits(c.program), c.admitted) << c.rule << " / " << c.program.value_or("<none>");
}

// ---- URL check

struct UrlCase {
    char const* url;
    std::optional<std::string_view> program;
    bool allowed;
};

class DefaultUrlScope : public ::testing::TestWithParam<UrlCase> { };

TEST_P(DefaultUrlScope, AllowsTheFourSchemesWithoutAProgramOnly)
{
    auto module = scope_values(default_urls);
    OpenerScope scope;
    scope.add(module);
    EXPECT_EQ(scope.allows_url(GetParam().url, GetParam().program), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Opener, DefaultUrlScope,
    ::testing::Values(UrlCase { "mailto:someone@example.com", std::nullopt, true }, UrlCase { "tel:+4930123456", std::nullopt, true },
        UrlCase { "http://example.com/", std::nullopt, true }, UrlCase { "https://example.com/a/b?c#d", std::nullopt, true },
        UrlCase { "https://", std::nullopt, true }, UrlCase { "ftp://example.com/", std::nullopt, false },
        UrlCase { "file:///etc/passwd", std::nullopt, false }, UrlCase { "javascript:alert(1)", std::nullopt, false },
        UrlCase { "HTTPS://example.com/", std::nullopt, false }, UrlCase { "Mailto:x@example.com", std::nullopt, false },
        UrlCase { "https:example.com", std::nullopt, false }, UrlCase { " https://example.com/", std::nullopt, false },
        UrlCase { "", std::nullopt, false }, UrlCase { "https://example.com/", "firefox", false },
        UrlCase { "https://example.com/", "inAppBrowser", false }, UrlCase { "mailto:x@example.com", "", false }));

TEST(OpenerScope, DenyEntriesWinOverAllowEntries)
{
    auto module
        = scope_values(default_urls, nlohmann::json::parse(R"([{"url": "https://evil.example/*"}, {"url": "http://*", "app": "curl"}])"));
    auto grants = scope_values(nlohmann::json::parse(R"([{"url": "https://evil.example/*"}, {"url": "http://*", "app": true}])"));
    OpenerScope scope;
    scope.add(grants).add(module);

    EXPECT_FALSE(scope.allows_url("https://evil.example/x", no_program));
    EXPECT_TRUE(scope.allows_url("https://evil.example", no_program)) << "the pattern covers the whole text";
    EXPECT_TRUE(scope.allows_url("https://good.example/x", no_program));
    // The "curl" denial applies only to calls naming curl.
    EXPECT_FALSE(scope.allows_url("http://a.example/", "curl"));
    EXPECT_TRUE(scope.allows_url("http://a.example/", "wget"));
    EXPECT_TRUE(scope.allows_url("http://a.example/", no_program));
}

TEST(OpenerScope, PathEntriesNeverMatchUrlsNorUrlEntriesPaths)
{
    auto values = scope_values(nlohmann::json::parse(R"([{"path": "**"}, {"url": "/srv/*"}])"));
    OpenerScope scope;
    scope.add(values);
    EXPECT_FALSE(scope.allows_url("https://example.com/", no_program));
    auto files = made_up_file_system(PathFlavor::Posix, "/home/ann", { "/srv/a" });
    auto url_only = scope_values(nlohmann::json::parse(R"([{"url": "*"}])"));
    OpenerScope url_scope;
    url_scope.add(url_only);
    EXPECT_FALSE(url_scope.allows_path("/srv/a", no_program, files));
}

TEST(OpenerScope, RefusalMessagesNameTheTargetAndTheProgram)
{
    EXPECT_EQ(url_refusal("ftp://example.com/", std::nullopt).message(), "Not allowed to open url ftp://example.com/");
    EXPECT_EQ(
        url_refusal("https://example.com/", "inAppBrowser").message(), "Not allowed to open url https://example.com/ with inAppBrowser");
    EXPECT_EQ(path_refusal("/etc/passwd", std::nullopt).message(), "Not allowed to open path /etc/passwd");
    EXPECT_EQ(path_refusal("a b", "").message(), "Not allowed to open path a b with ");
}

// ---- path patterns

struct PathGlobCase {
    PathFlavor flavor;
    char const* pattern;
    char const* path;
    bool matches;
};

class PathGlobMatching : public ::testing::TestWithParam<PathGlobCase> { };

TEST_P(PathGlobMatching, MatchesComponentByComponent)
{
    auto glob = PathGlob::compile(GetParam().pattern, PathRules(GetParam().flavor));
    ASSERT_FALSE(glob.is_error());
    EXPECT_EQ(glob.value().matches(GetParam().path), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Opener, PathGlobMatching,
    ::testing::Values(PathGlobCase { posix, "/home/*/docs/*", "/home/ann/docs/a.txt", true },
        PathGlobCase { posix, "/home/*/docs/*", "/home/ann/docs/sub/a.txt", false },
        PathGlobCase { posix, "/home/*/docs/*", "/home/ann/more/docs/a", false }, PathGlobCase { posix, "/home/*", "/home", false },
        PathGlobCase { posix, "/srv/**", "/srv", true }, PathGlobCase { posix, "/srv/**", "/srv/a/b/c", true },
        PathGlobCase { posix, "/srv/**", "/srvx/a", false }, PathGlobCase { posix, "/srv/**/*.pdf", "/srv/a/b/c.pdf", true },
        PathGlobCase { posix, "/srv/**/*.pdf", "/srv/c.pdf", true }, PathGlobCase { posix, "/srv/**/*.pdf", "/srv/a/c.PDF", false },
        PathGlobCase { posix, "/srv/**/x/**/y", "/srv/x/a/x/b/y", true }, PathGlobCase { posix, "/srv/a?c", "/srv/abc", true },
        PathGlobCase { posix, "/srv/a?c", "/srv/a/c", false }, PathGlobCase { posix, "/srv/[ab]", "/srv/b", true },
        PathGlobCase { posix, "/Srv/*", "/srv/a", false }, PathGlobCase { posix, "**", "/anything/at/all", true },
        PathGlobCase { posix, "*", "/top", false }, PathGlobCase { posix, "/srv//a/", "/srv/a", true },
        PathGlobCase { posix, "/srv/a", "/srv/b/../a", true },
        PathGlobCase { windows, "C:\\Users\\*\\Documents\\**", "C:\\Users\\ann\\Documents\\a\\b.txt", true },
        PathGlobCase { windows, "C:/Users/*/Documents/**", "C:\\Users\\ann\\Documents", true },
        PathGlobCase { windows, "C:\\Users\\*", "C:\\Users\\ann\\x", false }, PathGlobCase { windows, "C:\\**", "D:\\x", false }));

// ---- path check

TEST(OpenerScope, PathsAreJudgedAbsoluteAndWithTheirLinksResolved)
{
    auto files = made_up_file_system(PathFlavor::Posix, "/home/ann",
        { "/home/ann/docs/a.txt", "/home/ann/docs/escape", "/home/ann/docs/secret.txt" }, { { "/home/ann/docs/escape", "/etc/shadow" } });
    auto values = scope_values(
        nlohmann::json::parse(R"([{"path": "/home/ann/docs/**"}])"), nlohmann::json::parse(R"([{"path": "/home/ann/docs/secret*"}])"));
    OpenerScope scope;
    scope.add(values);

    struct {
        char const* path;
        bool allowed;
    } const cases[] = {
        { "/home/ann/docs/a.txt", true },
        { "docs/a.txt", true },
        { "docs/not-there.txt", true }, // made absolute even when missing
        { "../ann/docs/a.txt", true },
        { "/home/ann/docs/../../../etc/passwd", false },
        { "/home/ann/docs/escape", false }, // a link out of the folder
        { "/home/ann/docs/secret.txt", false }, // denied although allowed
        { "docs/secret.txt", false },
        { "/home/ann/other", false },
        { "", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(scope.allows_path(c.path, no_program, files), c.allowed) << c.path;

    // A NUL inside the text is never allowed: the text would be cut short.
    EXPECT_FALSE(scope.allows_path(std::string_view("/home/ann/docs/a.txt\0/x", 23), no_program, files));
}

TEST(OpenerScope, APathNeedsAnAllowEntryThatAdmitsTheProgram)
{
    auto files = made_up_file_system(PathFlavor::Posix, "/", { "/srv/a" });
    auto values = scope_values(nlohmann::json::parse(R"([{"path": "/srv/*"}, {"path": "/nowhere", "app": "viewer"}])"));
    OpenerScope scope;
    scope.add(values);
    EXPECT_TRUE(scope.allows_path("/srv/a", no_program, files));
    // Any allow path entry may admit the program, not only the matching one.
    EXPECT_TRUE(scope.allows_path("/srv/a", "viewer", files));
    EXPECT_FALSE(scope.allows_path("/srv/a", "editor", files));
    EXPECT_FALSE(scope.allows_path("/elsewhere", "viewer", files));
}

TEST(OpenerScope, WithoutACurrentDirectoryARelativePathIsRefused)
{
    auto files = made_up_file_system(PathFlavor::Posix, "/", {});
    files.current_directory = []() -> ErrorOr<std::string> { return Error::platform_failure("gone"); };
    auto values = scope_values(nlohmann::json::parse(R"([{"path": "**"}])"));
    OpenerScope scope;
    scope.add(values);
    EXPECT_FALSE(scope.allows_path("relative", no_program, files));
    EXPECT_TRUE(scope.allows_path("/absolute", no_program, files));
}

// ---- verbatim prefix

TEST(VerbatimPrefix, GoesOnlyBeforeOrdinaryDrivePaths)
{
    struct {
        char const* path;
        char const* expected;
    } const cases[] = {
        { "\\\\?\\C:\\Users\\ann\\a.txt", "C:\\Users\\ann\\a.txt" },
        { "\\\\?\\c:\\", "c:\\" },
        { "\\\\?\\C:\\dir\\", "C:\\dir\\" },
        { "\\\\?\\C:", "\\\\?\\C:" },
        { "\\\\?\\C:dir", "\\\\?\\C:dir" },
        { "\\\\?\\UNC\\server\\share\\a", "\\\\?\\UNC\\server\\share\\a" },
        { "\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b" },
        { "\\\\?\\C:\\a\\.\\b", "\\\\?\\C:\\a\\.\\b" },
        { "\\\\?\\C:\\a/b", "\\\\?\\C:\\a/b" },
        { "\\\\?\\C:\\a\\\\b", "\\\\?\\C:\\a\\\\b" },
        { "\\\\?\\C:\\trailing.", "\\\\?\\C:\\trailing." },
        { "\\\\?\\C:\\trailing ", "\\\\?\\C:\\trailing " },
        { "\\\\?\\C:\\dir\\NUL", "\\\\?\\C:\\dir\\NUL" },
        { "\\\\?\\C:\\dir\\com1.txt", "\\\\?\\C:\\dir\\com1.txt" },
        { "\\\\?\\C:\\dir\\com10.txt", "C:\\dir\\com10.txt" },
        { "\\\\?\\C:\\dir\\console", "C:\\dir\\console" },
        { "\\\\.\\C:\\a", "\\\\.\\C:\\a" },
        { "C:\\a", "C:\\a" },
        { "", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(without_verbatim_drive_prefix(c.path), c.expected) << c.path;

    std::string long_path = "\\\\?\\C:\\" + std::string(300, 'a');
    EXPECT_EQ(without_verbatim_drive_prefix(long_path), long_path) << "too long for the ordinary form";
}

} // namespace
