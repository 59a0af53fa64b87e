#include "bridge/modules/path/path_module.h"

#include "support/bridge_test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace casement;
using namespace casement::testing;
using platform::KnownFolder;

namespace {

constexpr char kAppId[] = "com.norvane.quillet.desktop.dev";

// The folders of a Windows user, with the desktop unknown.
std::optional<std::string> windows_folder(KnownFolder kind)
{
    static std::map<KnownFolder, std::string> const folders {
        { KnownFolder::Home, "C:\\Users\\Ada" },
        { KnownFolder::Config, "C:\\Users\\Ada\\AppData\\Roaming" },
        { KnownFolder::Data, "C:\\Users\\Ada\\AppData\\Roaming" },
        { KnownFolder::LocalData, "C:\\Users\\Ada\\AppData\\Local" },
        { KnownFolder::Cache, "C:\\Users\\Ada\\AppData\\Local" },
        { KnownFolder::Temp, "C:\\Users\\Ada\\AppData\\Local\\Temp" },
        { KnownFolder::Documents, "C:\\Users\\Ada\\Documents" },
        { KnownFolder::Downloads, "C:\\Users\\Ada\\Downloads" },
        { KnownFolder::Music, "C:\\Users\\Ada\\Music" },
        { KnownFolder::Pictures, "C:\\Users\\Ada\\Pictures" },
        { KnownFolder::Public, "C:\\Users\\Public" },
        { KnownFolder::Templates, "C:\\Users\\Ada\\AppData\\Roaming\\Microsoft\\Windows\\Templates" },
        { KnownFolder::Videos, "C:\\Users\\Ada\\Videos" },
    };
    auto it = folders.find(kind);
    return it == folders.end() ? std::nullopt : std::optional(it->second);
}

// An XDG user whose config, data and cache homes are all distinct.
std::optional<std::string> linux_folder(KnownFolder kind)
{
    switch (kind) {
    case KnownFolder::Home:
        return "/home/ada";
    case KnownFolder::Config:
        return "/home/ada/.config";
    case KnownFolder::Data:
    case KnownFolder::LocalData:
        return "/home/ada/.local/share";
    case KnownFolder::Cache:
        return "/home/ada/.cache";
    case KnownFolder::Temp:
        return "/tmp";
    case KnownFolder::Music:
        return "/home/ada/Musik";
    default:
        return std::nullopt;
    }
}

PathModuleEnvironment windows_user()
{
    return PathModuleEnvironment {
        .flavor = PathFlavor::Windows,
        .app_id = kAppId,
        .known_folder = windows_folder,
        .resource_folder = "C:\\Program Files\\Quillet Dev",
        .current_directory = [] { return ErrorOr<std::string>("C:\\Users\\Ada"); },
    };
}

PathModuleEnvironment linux_user()
{
    return PathModuleEnvironment {
        .flavor = PathFlavor::Posix,
        .app_id = kAppId,
        .known_folder = linux_folder,
        .resource_folder = "/opt/quillet-dev",
        .current_directory = [] { return ErrorOr<std::string>("/home/ada/src"); },
    };
}

struct PathAnswer {
    std::string kind;
    std::string body;
    bool operator==(PathAnswer const&) const = default;
    friend std::ostream& operator<<(std::ostream& out, PathAnswer const& answer) { return out << answer.kind << " " << answer.body; }
};

// One call from the hosted front end in the main window, through the whole
// bridge: the grants must let every path command through.
PathAnswer ask(PathModuleEnvironment environment, std::string_view command, nlohmann::json const& arguments)
{
    static GrantTable const grants = compiled_in_grants();
    auto bridge = make_bridge(grants);
    bridge->register_module(std::make_shared<PathModule>(std::move(environment)));
    Caller caller;
    auto responses = call(*bridge, caller.context(), post("plugin%3Apath%7C" + std::string(command), arguments.dump()));
    if (responses.size() != 1)
        return { "unanswered", "" };
    return { header(responses[0], "Casement-Response"), body_text(responses[0]) };
}

PathAnswer ok(std::string const& text)
{
    return { "ok", nlohmann::json(text).dump() };
}

PathAnswer path_failure(std::string const& message)
{
    return { "error", nlohmann::json(message).dump() };
}

TEST(PathModule, EveryDirectoryNumberOnWindows)
{
    std::string const unknown = "unknown path";
    std::string const app = std::string("\\") + kAppId;
    std::pair<int, PathAnswer> const cases[] = {
        { 1, ok("C:\\Users\\Ada\\Music") },
        { 2, ok("C:\\Users\\Ada\\AppData\\Local") },
        { 3, ok("C:\\Users\\Ada\\AppData\\Roaming") },
        { 4, ok("C:\\Users\\Ada\\AppData\\Roaming") },
        { 5, ok("C:\\Users\\Ada\\AppData\\Local") },
        { 6, ok("C:\\Users\\Ada\\Documents") },
        { 7, ok("C:\\Users\\Ada\\Downloads") },
        { 8, ok("C:\\Users\\Ada\\Pictures") },
        { 9, ok("C:\\Users\\Public") },
        { 10, ok("C:\\Users\\Ada\\Videos") },
        { 11, ok("C:\\Program Files\\Quillet Dev") },
        { 12, ok("C:\\Users\\Ada\\AppData\\Local\\Temp") },
        { 13, ok("C:\\Users\\Ada\\AppData\\Roaming" + app) },
        { 14, ok("C:\\Users\\Ada\\AppData\\Roaming" + app) },
        { 15, ok("C:\\Users\\Ada\\AppData\\Local" + app) },
        { 16, ok("C:\\Users\\Ada\\AppData\\Local" + app) },
        { 17, ok("C:\\Users\\Ada\\AppData\\Local" + app + "\\logs") },
        { 18, path_failure(unknown) }, // the fake system knows no desktop
        { 19, path_failure(unknown) },
        { 20, path_failure(unknown) },
        { 21, ok("C:\\Users\\Ada") },
        { 22, path_failure(unknown) },
        { 23, ok("C:\\Users\\Ada\\AppData\\Roaming\\Microsoft\\Windows\\Templates") },
    };
    for (auto const& [number, expected] : cases)
        EXPECT_EQ(ask(windows_user(), "resolve_directory", { { "directory", number } }), expected) << "directory " << number;
}

TEST(PathModule, ApplicationFoldersOnLinuxFollowTheXdgHomes)
{
    std::string const app = std::string("/") + kAppId;
    std::pair<int, PathAnswer> const cases[] = {
        { 1, ok("/home/ada/Musik") },
        { 13, ok("/home/ada/.config" + app) },
        { 14, ok("/home/ada/.local/share" + app) },
        // The web view keeps its profile in this same folder.
        { 15, ok("/home/ada/.local/share" + app) },
        { 16, ok("/home/ada/.cache" + app) },
        { 17, ok("/home/ada/.local/share" + app + "/logs") },
        { 22, path_failure("unknown path") },
        { 23, path_failure("unknown path") },
    };
    for (auto const& [number, expected] : cases)
        EXPECT_EQ(ask(linux_user(), "resolve_directory", { { "directory", number } }), expected) << "directory " << number;
}

TEST(PathModule, DirectoryNumbersOutsideTheTableAreInvalidArguments)
{
    auto invalid
        = [](std::string const& inner) { return path_failure("invalid args `directory` for command `resolve_directory`: " + inner); };
    std::pair<nlohmann::json, PathAnswer> const cases[] = {
        { 0, invalid("unknown directory 0, expected a number from 1 to 23") },
        { 24, invalid("unknown directory 24, expected a number from 1 to 23") },
        { -1, invalid("unknown directory -1, expected a number from 1 to 23") },
        { 1.5, invalid("type must be an integer, but is number") },
        { "17", invalid("type must be an integer, but is string") },
        { nullptr, invalid("type must be an integer, but is null") },
    };
    for (auto const& [directory, expected] : cases)
        EXPECT_EQ(ask(linux_user(), "resolve_directory", { { "directory", directory }, { "path", "x" } }), expected) << directory;
    EXPECT_EQ(ask(linux_user(), "resolve_directory", nlohmann::json::object()),
        invalid("command resolve_directory missing required key directory"));
}

TEST(PathModule, AppendsThePathToTheDirectory)
{
    struct Case {
        PathModuleEnvironment environment;
        int directory;
        nlohmann::json path;
        PathAnswer expected;
    };
    Case const cases[] = {
        { linux_user(), 14, "db/main.sqlite", ok(std::string("/home/ada/.local/share/") + kAppId + "/db/main.sqlite") },
        // As it is: nothing is normalised or confined outside the resources.
        { linux_user(), 12, "../x/./y", ok("/tmp/../x/./y") },
        { linux_user(), 2, nullptr, ok("/home/ada/.cache") },
        { windows_user(), 7, "report.pdf", ok("C:\\Users\\Ada\\Downloads\\report.pdf") },
        { windows_user(), 22, "x", path_failure("unknown path") },
        // Resources: the path stays inside the resource folder.
        { linux_user(), 11, "/../icons/./app.png", ok("/opt/quillet-dev/_root_/_up_/icons/app.png") },
        { linux_user(), 11, "a/../b", ok("/opt/quillet-dev/a/_up_/b") },
        { linux_user(), 11, "..\\x", ok("/opt/quillet-dev/..\\x") },
        { windows_user(), 11, "D:\\x\\..\\y", ok("C:\\Program Files\\Quillet Dev\\_root_\\x\\_up_\\y") },
        { windows_user(), 11, "C:..\\.. \\.\\z", ok("C:\\Program Files\\Quillet Dev\\_up_\\_up_\\z") },
        { windows_user(), 11, "\\\\srv\\share\\f", ok("C:\\Program Files\\Quillet Dev\\_root_\\f") },
        { windows_user(), 11, "", ok("C:\\Program Files\\Quillet Dev") },
    };
    for (auto const& test : cases) {
        EXPECT_EQ(ask(test.environment, "resolve_directory", { { "directory", test.directory }, { "path", test.path } }), test.expected)
            << test.directory << " " << test.path;
    }
}

TEST(PathModule, ResourcesWithoutAResourceFolderAreUnknown)
{
    auto environment = linux_user();
    environment.resource_folder.reset();
    EXPECT_EQ(ask(environment, "resolve_directory", { { "directory", 11 }, { "path", "a" } }), path_failure("unknown path"));
}

TEST(PathModule, LexicalCommands)
{
    struct Case {
        PathModuleEnvironment environment;
        char const* command;
        nlohmann::json arguments;
        PathAnswer expected;
    };
    Case const cases[] = {
        { linux_user(), "resolve", { { "paths", { "a", "..", "b/" } } }, ok("/home/ada/src/b") },
        { windows_user(), "resolve", { { "paths", { "\\tmp", "x" } } }, ok("C:\\tmp\\x") },
        { linux_user(), "normalize", { { "path", "a//b/../c/" } }, ok("a/c") },
        { windows_user(), "normalize", { { "path", "C:/a/../b" } }, ok("C:\\b") },
        { linux_user(), "join", { { "paths", { "/a", "b", "../c" } } }, ok("/a/c") },
        { windows_user(), "join", { { "paths", { "C:\\a", "b" } } }, ok("C:\\a\\b") },
        { linux_user(), "dirname", { { "path", "/a/b.txt" } }, ok("/a") },
        { linux_user(), "dirname", { { "path", "/" } }, path_failure("path does not have a parent") },
        { linux_user(), "extname", { { "path", "/a/b.txt" } }, ok("txt") },
        { linux_user(), "extname", { { "path", "/a/b" } }, path_failure("path does not have an extension") },
        { linux_user(), "basename", { { "path", "/a/b.txt" } }, ok("b.txt") },
        { linux_user(), "basename", { { "path", "/a/b.txt" }, { "ext", ".txt" } }, ok("b") },
        { linux_user(), "basename", { { "path", "/a/b.txt" }, { "ext", nullptr } }, ok("b.txt") },
        { linux_user(), "basename", { { "path", "/" } }, path_failure("path does not have a basename") },
        { linux_user(), "is_absolute", { { "path", "/a" } }, { "ok", "true" } },
        { windows_user(), "is_absolute", { { "path", "/a" } }, { "ok", "false" } },
        { windows_user(), "is_absolute", { { "path", "C:\\a" } }, { "ok", "true" } },
    };
    for (auto const& test : cases)
        EXPECT_EQ(ask(test.environment, test.command, test.arguments), test.expected) << test.command << " " << test.arguments;
}

TEST(PathModule, ResolveReportsAnUnreadableCurrentDirectory)
{
    auto environment = linux_user();
    environment.current_directory = [] { return ErrorOr<std::string>(Error::platform_failure("No such file or directory")); };
    EXPECT_EQ(ask(environment, "resolve", { { "paths", { "a" } } }), path_failure("failed to read current dir: No such file or directory"));
}

TEST(PathModule, ArgumentsOfTheWrongShape)
{
    struct Case {
        char const* command;
        nlohmann::json arguments;
        char const* message;
    };
    Case const cases[] = {
        { "dirname", nlohmann::json::object(), "invalid args `path` for command `dirname`: command dirname missing required key path" },
        { "normalize", { { "path", 7 } }, "invalid args `path` for command `normalize`: type must be string, but is number" },
        { "join", { { "paths", "a/b" } }, "invalid args `paths` for command `join`: type must be array, but is string" },
        { "resolve", { { "paths", { "a", 1 } } }, "invalid args `paths` for command `resolve`: type must be string, but is number" },
        { "basename", { { "path", "a" }, { "ext", false } },
            "invalid args `ext` for command `basename`: type must be string, but is boolean" },
        { "resolve_directory", { { "directory", 1 }, { "path", { "a" } } },
            "invalid args `path` for command `resolve_directory`: type must be string, but is array" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(ask(linux_user(), test.command, test.arguments), path_failure(test.message)) << test.command << " " << test.arguments;
}

TEST(PathModule, FolderNamesThatAreNotUtf8AreAnsweredWithoutFailing)
{
    auto environment = linux_user();
    environment.known_folder = [](KnownFolder) { return std::optional<std::string>("/home/\xff"); };
    EXPECT_EQ(ask(environment, "resolve_directory", { { "directory", 21 } }), ok("/home/\xEF\xBF\xBD"));
}

} // namespace
