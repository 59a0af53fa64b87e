#include "bridge/modules/opener/reveal_plan.h"

#include "support/opener_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace casement;
using namespace casement::testing;
using platform::RevealGroup;

namespace {

std::string outcome(ErrorOr<std::vector<RevealGroup>> const& result)
{
    if (result.is_error())
        return "error: " + result.error().message();
    std::string text;
    for (auto const& group : result.value()) {
        text += group.parent + " {";
        for (auto const& item : group.items)
            text += " " + item;
        text += " } ";
    }
    return text;
}

struct RevealPlanCase {
    char const* name;
    PathFlavor flavor;
    std::vector<std::string> paths;
    std::string expected;
};

class RevealPlanning : public ::testing::TestWithParam<RevealPlanCase> { };

TEST_P(RevealPlanning, PreparesEveryPathThenGroupsByParent)
{
    auto files = GetParam().flavor == PathFlavor::Posix
        ? made_up_file_system(PathFlavor::Posix, "/home/ann", { "/", "/home/ann/a.txt", "/home/ann/b.txt", "/srv/c.txt", "/srv" })
        : made_up_file_system(
            PathFlavor::Windows, "C:\\Users\\ann", { "C:\\", "C:\\Users\\ann\\a.txt", "C:\\Users\\ann\\b.txt", "D:\\c.txt" });
    EXPECT_EQ(outcome(plan_reveal(GetParam().paths, files)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Opener, RevealPlanning,
    ::testing::Values(RevealPlanCase { "EmptyList", posix, {}, "" },
        RevealPlanCase { "OneFile", posix, { "/home/ann/a.txt" }, "/home/ann { /home/ann/a.txt } " },
        RevealPlanCase { "RelativeToCurrentDirectory", posix, { "b.txt", "./a.txt" }, "/home/ann { /home/ann/b.txt /home/ann/a.txt } " },
        RevealPlanCase { "SameFolderTwiceIsOneGroup", posix, { "/home/ann/b.txt", "/srv/c.txt", "/home/ann/a.txt" },
            "/home/ann { /home/ann/b.txt /home/ann/a.txt } /srv { /srv/c.txt } " },
        RevealPlanCase { "AFolderItselfIsAnItemOfItsParent", posix, { "/srv" }, "/ { /srv } " },
        RevealPlanCase { "MissingFile", posix, { "/home/ann/a.txt", "/home/ann/missing.txt" }, "error: path doesn't exist" },
        RevealPlanCase { "MissingBeforeRootStillSaysMissing", posix, { "/", "/nope" }, "error: path doesn't exist" },
        RevealPlanCase { "Root", posix, { "/home/ann/a.txt", "/" }, "error: Path doesn't have a parent: /" },
        RevealPlanCase { "EmptyPath", posix, { "/home/ann/a.txt", "" }, "error: cannot make an empty path absolute" },
        RevealPlanCase {
            "NulInPath", posix, { std::string("/home/ann/a.txt\0/x", 18) }, "error: strings passed to WinAPI cannot contain NULs" },
        RevealPlanCase { "FirstFailureWins", posix, { "/nope", "" }, "error: path doesn't exist" },
        RevealPlanCase { "VerbatimPrefixIsKeptOnPosix", posix, { "\\\\?\\C:\\a" }, "error: path doesn't exist" },
        RevealPlanCase { "WindowsGroups", windows, { "a.txt", "D:\\c.txt", "C:/Users/ann/b.txt" },
            "C:\\Users\\ann { C:\\Users\\ann\\a.txt C:\\Users\\ann\\b.txt } D:\\ { D:\\c.txt } " },
        RevealPlanCase {
            "WindowsVerbatimPrefixGoes", windows, { "\\\\?\\C:\\Users\\ann\\a.txt" }, "C:\\Users\\ann { C:\\Users\\ann\\a.txt } " },
        RevealPlanCase { "WindowsDriveRoot", windows, { "C:\\" }, "error: Path doesn't have a parent: C:\\" },
        RevealPlanCase { "WindowsVerbatimDriveRoot", windows, { "\\\\?\\C:\\" }, "error: Path doesn't have a parent: C:\\" },
        RevealPlanCase { "WindowsMissing", windows, { "C:\\Users\\ann\\a.txt", "C:\\nope.txt" }, "error: path doesn't exist" }),
    [](auto const& test) { return std::string(test.param.name); });

TEST(RevealPlanning, AnUnreadableCurrentDirectoryFailsRelativePaths)
{
    auto files = made_up_file_system(PathFlavor::Posix, "/", { "/srv/c.txt" });
    files.current_directory = []() -> ErrorOr<std::string> { return Error::platform_failure("No such file or directory"); };
    EXPECT_EQ(outcome(plan_reveal(std::vector<std::string> { "/srv/c.txt" }, files)), "/srv { /srv/c.txt } ");
    EXPECT_EQ(
        outcome(plan_reveal(std::vector<std::string> { "c.txt" }, files)), "error: failed to read current dir: No such file or directory");
}

// One call opens at most one window per folder, however the paths spell it.
TEST(RevealPlanning, SpellingsOfOneFolderAreOneGroup)
{
    auto posix_files = made_up_file_system(PathFlavor::Posix, "/home/ann",
        { "/", "/home/ann", "/home/ann/a.txt", "/srv", "/srv/link", "/srv/link/b.txt", "/srv/c.txt" }, { { "/srv/link", "/home/ann" } });
    EXPECT_EQ(outcome(plan_reveal(std::vector<std::string> { "/home/ann/a.txt", "/srv/c.txt", "/srv/link/b.txt" }, posix_files)),
        "/home/ann { /home/ann/a.txt /srv/link/b.txt } /srv { /srv/c.txt } ");

    auto windows_files = made_up_file_system(PathFlavor::Windows, "C:\\Users\\ann",
        { "C:\\", "C:\\Users\\ann", "c:\\users\\ANN", "C:\\Users\\ann\\a.txt", "c:\\users\\ANN\\b.txt" },
        { { "c:\\users\\ANN", "C:\\Users\\ann" } });
    EXPECT_EQ(outcome(plan_reveal(std::vector<std::string> { "c:\\users\\ANN\\b.txt", "a.txt" }, windows_files)),
        "c:\\users\\ANN { c:\\users\\ANN\\b.txt C:\\Users\\ann\\a.txt } ");
}

} // namespace
