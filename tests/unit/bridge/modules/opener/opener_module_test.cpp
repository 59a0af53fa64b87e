#include "bridge/modules/opener/opener_module.h"

#include "support/bridge_test_support.h"
#include "support/opener_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace casement;
using namespace casement::testing;
using platform::LaunchTarget;
using platform::RevealGroup;
using Open = RecordingLauncher::Open;

namespace {

constexpr auto url_kind = LaunchTarget::Kind::Url;
constexpr auto path_kind = LaunchTarget::Kind::Path;

// The answer's kind ("ok" or "error") and body.
using OpenerAnswer = std::pair<std::string, std::string>;

OpenerAnswer ok_null()
{
    return { "ok", "null" };
}
OpenerAnswer failure(std::string const& message)
{
    return { "error", nlohmann::json(message).dump() };
}

OpenerAnswer call_opener(GrantTable grants, std::shared_ptr<OpenerModule> module, std::string_view command, nlohmann::json const& payload)
{
    auto bridge = make_bridge(std::move(grants));
    bridge->register_module(std::move(module));
    Caller caller;
    auto responses = call(*bridge, caller.context(), post("plugin%3Aopener%7C" + std::string(command), payload.dump()));
    if (responses.size() != 1)
        return { "<" + std::to_string(responses.size()) + " answers>", "" };
    return { header(responses[0], "Casement-Response"), body_text(responses[0]) };
}

// The files the made-up file system holds.
PathEnvironment server_files()
{
    return made_up_file_system(
        PathFlavor::Posix, "/srv", { "/", "/srv", "/srv/a.pdf", "/srv/b.pdf", "/srv/secret", "/home/ann/c.txt", "/etc/passwd" });
}

// The compiled-in grants, with open_path granted like reveal_item_in_dir
// and path entries added to the opener's module scope.
GrantTable grants_with_open_path()
{
    auto grants = compiled_in_grants();
    grants.allowed["plugin:opener|open_path"] = grants.allowed.at("plugin:opener|reveal_item_in_dir");
    auto& scope = grants.module_scopes.at("opener");
    for (auto const* entry :
        { R"({"path": "/srv/**"})", R"({"path": "/nowhere", "app": "viewer"})", R"({"path": "/nowhere", "app": "inAppBrowser"})" })
        scope.allow.push_back(nlohmann::json::parse(entry));
    scope.deny.push_back(nlohmann::json::parse(R"({"path": "/srv/secret"})"));
    return grants;
}

struct OpenCase {
    char const* name;
    char const* command;
    nlohmann::json payload;
    OpenerAnswer answer;
    std::vector<Open> opens;
};

class OpenerOpening : public ::testing::TestWithParam<OpenCase> { };

TEST_P(OpenerOpening, ChecksTheScopeThenHandsTheTargetToTheLauncher)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    auto module = std::make_shared<OpenerModule>(true, launcher, server_files());
    EXPECT_EQ(call_opener(grants_with_open_path(), module, GetParam().command, GetParam().payload), GetParam().answer);
    EXPECT_EQ(launcher->opens(), GetParam().opens);
}

nlohmann::json opener_payload(char const* text)
{
    return nlohmann::json::parse(text);
}

INSTANTIATE_TEST_SUITE_P(Opener, OpenerOpening,
    ::testing::Values(OpenCase { "Mailto", "open_url", opener_payload(R"({"url": "mailto:ann@example.com"})"), ok_null(),
                          { { std::nullopt, url_kind, "mailto:ann@example.com" } } },
        OpenCase {
            "Tel", "open_url", opener_payload(R"({"url": "tel:+4930123"})"), ok_null(), { { std::nullopt, url_kind, "tel:+4930123" } } },
        OpenCase { "Http", "open_url", opener_payload(R"({"url": "http://example.com/a?b#c"})"), ok_null(),
            { { std::nullopt, url_kind, "http://example.com/a?b#c" } } },
        OpenCase { "HttpsWithNullProgram", "open_url", opener_payload(R"({"url": "https://example.com/", "with": null})"), ok_null(),
            { { std::nullopt, url_kind, "https://example.com/" } } },
        OpenCase { "Ftp", "open_url", opener_payload(R"({"url": "ftp://example.com/f"})"),
            failure("Not allowed to open url ftp://example.com/f"), {} },
        OpenCase { "FileUrl", "open_url", opener_payload(R"({"url": "file:///etc/passwd"})"),
            failure("Not allowed to open url file:///etc/passwd"), {} },
        OpenCase { "CapitalScheme", "open_url", opener_payload(R"({"url": "HTTPS://example.com/"})"),
            failure("Not allowed to open url HTTPS://example.com/"), {} },
        OpenCase { "AnyProgram", "open_url", opener_payload(R"({"url": "https://example.com/", "with": "firefox"})"),
            failure("Not allowed to open url https://example.com/ with firefox"), {} },
        OpenCase { "InAppBrowser", "open_url", opener_payload(R"({"url": "https://example.com/", "with": "inAppBrowser"})"),
            failure("Not allowed to open url https://example.com/ with inAppBrowser"), {} },
        OpenCase { "EmptyProgram", "open_url", opener_payload(R"({"url": "mailto:a@example.com", "with": ""})"),
            failure("Not allowed to open url mailto:a@example.com with "), {} },
        OpenCase { "NulInUrl", "open_url", opener_payload(R"({"url": "https://a.example/\u0000b"})"),
            failure("strings passed to WinAPI cannot contain NULs"), {} },
        OpenCase { "UrlMissing", "open_url", opener_payload(R"({"with": "x"})"),
            failure("invalid args `url` for command `open_url`: command open_url missing required key url"), {} },
        OpenCase { "UrlNotText", "open_url", opener_payload(R"({"url": 7})"),
            failure("invalid args `url` for command `open_url`: type must be string, but is number"), {} },
        OpenCase {
            "PathAllowed", "open_path", opener_payload(R"({"path": "a.pdf"})"), ok_null(), { { std::nullopt, path_kind, "a.pdf" } } },
        OpenCase { "PathWithAdmittedProgram", "open_path", opener_payload(R"({"path": "/srv/b.pdf", "with": "viewer"})"), ok_null(),
            { { "viewer", path_kind, "/srv/b.pdf" } } },
        OpenCase { "PathInAppBrowserMeansDefaultHandler", "open_path", opener_payload(R"({"path": "/srv/b.pdf", "with": "inAppBrowser"})"),
            ok_null(), { { std::nullopt, path_kind, "/srv/b.pdf" } } },
        OpenCase { "PathWithOtherProgram", "open_path", opener_payload(R"({"path": "/srv/b.pdf", "with": "editor"})"),
            failure("Not allowed to open path /srv/b.pdf with editor"), {} },
        OpenCase {
            "PathDenied", "open_path", opener_payload(R"({"path": "/srv/secret"})"), failure("Not allowed to open path /srv/secret"), {} },
        OpenCase { "PathOutside", "open_path", opener_payload(R"({"path": "../etc/passwd"})"),
            failure("Not allowed to open path ../etc/passwd"), {} }),
    [](auto const& test) { return std::string(test.param.name); });

TEST(OpenerModule, OpenPathIsRefusedByTheGrantsOfThisProgram)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    auto module = std::make_shared<OpenerModule>(true, launcher, server_files());
    EXPECT_EQ(call_opener(compiled_in_grants(), module, "open_path", opener_payload(R"({"path": "/srv/a.pdf"})")),
        failure("Command plugin:opener|open_path not allowed by ACL"));
    EXPECT_TRUE(launcher->opens().empty());
}

TEST(OpenerModule, ALauncherFailureIsTheAnswer)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    launcher->fail_with("Access is denied. (os error 5)");
    auto module = std::make_shared<OpenerModule>(true, launcher, server_files());
    EXPECT_EQ(call_opener(compiled_in_grants(), module, "open_url", opener_payload(R"({"url": "https://example.com/"})")),
        failure("Access is denied. (os error 5)"));
    EXPECT_EQ(call_opener(compiled_in_grants(), module, "reveal_item_in_dir", opener_payload(R"({"paths": ["/srv/a.pdf"]})")),
        failure("Access is denied. (os error 5)"));
}

TEST(OpenerModule, AScopeValueThatDoesNotReadFailsTheCall)
{
    auto grants = compiled_in_grants();
    grants.module_scopes.at("opener").allow.push_back(opener_payload(R"({"url": 7})"));
    auto launcher = std::make_shared<RecordingLauncher>();
    auto module = std::make_shared<OpenerModule>(true, launcher, server_files());
    EXPECT_EQ(call_opener(std::move(grants), module, "open_url", opener_payload(R"({"url": "https://example.com/"})")),
        failure("error deserializing scope: the member \"url\" of a scope entry must be a string, but is number"));
    EXPECT_TRUE(launcher->opens().empty());
}

TEST(OpenerModule, DenyEntriesOfTheModuleScopeWin)
{
    auto grants = compiled_in_grants();
    grants.module_scopes.at("opener").deny.push_back(opener_payload(R"({"url": "https://blocked.example/*"})"));
    auto launcher = std::make_shared<RecordingLauncher>();
    auto module = std::make_shared<OpenerModule>(true, launcher, server_files());
    EXPECT_EQ(call_opener(std::move(grants), module, "open_url", opener_payload(R"({"url": "https://blocked.example/x"})")),
        failure("Not allowed to open url https://blocked.example/x"));
    EXPECT_TRUE(launcher->opens().empty());
}

struct RevealCase {
    char const* name;
    nlohmann::json payload;
    OpenerAnswer answer;
    std::vector<std::vector<RevealGroup>> reveals;
};

class OpenerRevealing : public ::testing::TestWithParam<RevealCase> { };

TEST_P(OpenerRevealing, ShowsNothingUnlessEveryPathIsFit)
{
    auto launcher = std::make_shared<RecordingLauncher>();
    auto module = std::make_shared<OpenerModule>(true, launcher, server_files());
    EXPECT_EQ(call_opener(compiled_in_grants(), module, "reveal_item_in_dir", GetParam().payload), GetParam().answer);
    EXPECT_EQ(launcher->reveals(), GetParam().reveals);
    EXPECT_TRUE(launcher->opens().empty());
}

INSTANTIATE_TEST_SUITE_P(Opener, OpenerRevealing,
    ::testing::Values(RevealCase { "EmptyList", opener_payload(R"({"paths": []})"), ok_null(), {} },
        RevealCase { "TwoFilesOfOneFolder", opener_payload(R"({"paths": ["/srv/b.pdf", "a.pdf"]})"), ok_null(),
            { { RevealGroup { "/srv", { "/srv/b.pdf", "/srv/a.pdf" } } } } },
        RevealCase { "TwoFolders", opener_payload(R"({"paths": ["/srv/a.pdf", "/home/ann/c.txt"]})"), ok_null(),
            { { RevealGroup { "/srv", { "/srv/a.pdf" } }, RevealGroup { "/home/ann", { "/home/ann/c.txt" } } } } },
        RevealCase {
            "MissingAmongExisting", opener_payload(R"({"paths": ["/srv/a.pdf", "/srv/gone.pdf"]})"), failure("path doesn't exist"), {} },
        RevealCase { "Root", opener_payload(R"({"paths": ["/"]})"), failure("Path doesn't have a parent: /"), {} },
        RevealCase { "EmptyPath", opener_payload(R"({"paths": [""]})"), failure("cannot make an empty path absolute"), {} },
        RevealCase { "NotAList", opener_payload(R"({"paths": "/srv/a.pdf"})"),
            failure("invalid args `paths` for command `reveal_item_in_dir`: type must be array, but is string"), {} },
        RevealCase { "NotTexts", opener_payload(R"({"paths": [1]})"),
            failure("invalid args `paths` for command `reveal_item_in_dir`: type must be string, but is number"), {} }),
    [](auto const& test) { return std::string(test.param.name); });

// A folder of its own under the system's temporary folder, removed at the end.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / ("casement-opener-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path / "sub");
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(std::string const& name) const
    {
        // Written with the host's separator, as the module writes paths back.
        auto path = m_path / std::filesystem::path(name).make_preferred();
        std::ofstream(path) << "x";
        return path.string();
    }
    std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

TEST(OpenerModule, RevealsFilesOfTheRealFileSystem)
{
    TemporaryFolder folder;
    auto a = folder.file("a.txt");
    auto b = folder.file("b.txt");
    auto c = folder.file("sub/c.txt");
    auto launcher = std::make_shared<RecordingLauncher>();
    auto module = std::make_shared<OpenerModule>(true, launcher);

    EXPECT_EQ(call_opener(compiled_in_grants(), module, "reveal_item_in_dir", { { "paths", { a, c, b } } }), ok_null());
    std::vector<RevealGroup> const expected { { folder.path(), { a, b } },
        { (std::filesystem::path(folder.path()) / "sub").string(), { c } } };
    ASSERT_EQ(launcher->reveals().size(), 1u);
    EXPECT_EQ(launcher->reveals()[0], expected);

    EXPECT_EQ(call_opener(compiled_in_grants(), module, "reveal_item_in_dir", { { "paths", { a, folder.path() + "/missing.txt" } } }),
        failure("path doesn't exist"));
    EXPECT_EQ(launcher->reveals().size(), 1u);
}

TEST(OpenerModule, WithoutALauncherNothingCanBeOpened)
{
    auto module = std::make_shared<OpenerModule>(true);
    EXPECT_EQ(call_opener(compiled_in_grants(), module, "open_url", opener_payload(R"({"url": "https://example.com/"})")),
        failure("API not supported on the current platform"));
    EXPECT_EQ(call_opener(compiled_in_grants(), module, "open_url", opener_payload(R"({"url": "ftp://example.com/"})")),
        failure("Not allowed to open url ftp://example.com/"));
    EXPECT_EQ(call_opener(compiled_in_grants(), module, "reveal_item_in_dir", opener_payload(R"({"paths": []})")), ok_null());
}

TEST(OpenerModule, OffersTheLinkClickScriptOnlyWhenAskedTo)
{
    OpenerModule with_script(true);
    ASSERT_TRUE(with_script.page_script().has_value());
    EXPECT_NE(with_script.page_script()->find("plugin:opener|open_url"), std::string_view::npos);
    EXPECT_FALSE(OpenerModule(false).page_script().has_value());
    for (auto const* command : { "open_url", "open_path", "reveal_item_in_dir" }) {
        auto const* found = with_script.find_command(command);
        ASSERT_NE(found, nullptr) << command;
        EXPECT_EQ(found->execution, CommandExecution::WorkerPool) << command;
    }
    EXPECT_EQ(with_script.find_command("open"), nullptr);
}

} // namespace
