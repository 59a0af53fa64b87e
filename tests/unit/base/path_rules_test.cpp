#include "base/path_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace casement;

namespace {

constexpr auto Posix = PathFlavor::Posix;
constexpr auto Windows = PathFlavor::Windows;

std::string describe(PathFlavor flavor, std::string_view input)
{
    return std::string(flavor == Posix ? "posix " : "windows ") + "\"" + std::string(input) + "\"";
}

// An answer or the failure message, for comparing both in one table.
template<typename T> std::string outcome(ErrorOr<T> const& result)
{
    if (result.is_error())
        return "error: " + result.error().message();
    if constexpr (std::is_same_v<T, bool>)
        return result.value() ? "true" : "false";
    else
        return result.value();
}

struct TextCase {
    PathFlavor flavor;
    std::string input;
    std::string expected;
};

TEST(PathRules, Normalize)
{
    TextCase const cases[] = {
        { Posix, "", "." },
        { Posix, ".", "." },
        { Posix, "/", "/" },
        { Posix, "//", "/" },
        { Posix, "a//b/./c/", "a/b/c" },
        { Posix, "/a/b/../c", "/a/c" },
        { Posix, "/../a", "/a" },
        { Posix, "a/..", "." },
        { Posix, "a/../..", ".." },
        { Posix, "../a/../../b", "../../b" },
        { Posix, "a\\b\\..", "a\\b\\.." },
        { Posix, "C:/x", "C:/x" },
        { Windows, "", "." },
        { Windows, "C:/a/./b/../c", "C:\\a\\c" },
        { Windows, "c:/", "c:\\" },
        { Windows, "C:\\..\\a", "C:\\a" },
        { Windows, "C:", "C:" },
        { Windows, "C:..\\a", "C:..\\a" },
        { Windows, "\\a\\..\\..\\b", "\\b" },
        { Windows, "a/b\\..\\c/", "a\\c" },
        { Windows, "..\\a", "..\\a" },
        { Windows, "\\\\server\\share\\..\\x", "\\\\server\\share\\x" },
        { Windows, "//server/share", "\\\\server\\share" },
        { Windows, "\\\\\\a//b", "\\a\\b" },
        { Windows, "\\\\.\\COM1\\..", "\\\\.\\COM1\\" },
        // Verbatim paths name files literally: "." and ".." are names there.
        { Windows, "\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b" },
        { Windows, "\\\\?\\UNC\\srv\\sh\\.\\x", "\\\\?\\UNC\\srv\\sh\\.\\x" },
        // A name that looks like a drive must not become one.
        { Windows, "a\\..\\C:x", ".\\C:x" },
        { Windows, "./C:/a", ".\\C:\\a" },
        { Posix, "a/../C:x", "C:x" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(PathRules(test.flavor).normalize(test.input), test.expected) << describe(test.flavor, test.input);
}

struct ListCase {
    PathFlavor flavor;
    std::vector<std::string> paths;
    std::string expected;
};

TEST(PathRules, Join)
{
    ListCase const cases[] = {
        { Posix, {}, "." },
        { Posix, { "", "" }, "." },
        { Posix, { "a", "b" }, "a/b" },
        { Posix, { "/a/", "/b", "", "c/.." }, "/a/b" },
        { Posix, { "a", "../.." }, ".." },
        { Posix, { "/", "x" }, "/x" },
        { Windows, { "C:\\a", "b/c" }, "C:\\a\\b\\c" },
        { Windows, { "C:", "x" }, "C:\\x" },
        // A root followed by a name must not turn into a UNC share.
        { Windows, { "\\", "srv", "share" }, "\\srv\\share" },
        { Windows, { "\\\\", "srv" }, "\\srv" },
        { Windows, { "\\", "\\srv" }, "\\srv" },
        { Windows, { ".", "C:x" }, ".\\C:x" },
        { Windows, { "a", "\\\\b\\c" }, "a\\b\\c" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(PathRules(test.flavor).join(test.paths), test.expected) << ::testing::PrintToString(test.paths);
}

constexpr char kNoParent[] = "error: path does not have a parent";
constexpr char kNoExtension[] = "error: path does not have an extension";
constexpr char kNoBasename[] = "error: path does not have a basename";

TEST(PathRules, Dirname)
{
    TextCase const cases[] = {
        { Posix, "/a/b", "/a" },
        { Posix, "/a/b/", "/a" },
        { Posix, "/a", "/" },
        { Posix, "a", "." },
        { Posix, "./a", "." },
        { Posix, "a/b/..", "a/b" },
        { Posix, "a\\b", "." },
        { Posix, "/", kNoParent },
        { Posix, "", kNoParent },
        { Posix, ".", kNoParent },
        { Windows, "C:\\a\\b", "C:\\a" },
        { Windows, "C:/a", "C:\\" },
        { Windows, "C:a", "C:" },
        { Windows, "a/b\\c", "a\\b" },
        { Windows, "\\\\srv\\sh\\x", "\\\\srv\\sh\\" },
        { Windows, "./C:/a", ".\\C:" },
        { Windows, "C:\\", kNoParent },
        { Windows, "C:", kNoParent },
        { Windows, "\\\\srv\\sh", kNoParent },
        { Windows, "\\", kNoParent },
    };
    for (auto const& test : cases)
        EXPECT_EQ(outcome(PathRules(test.flavor).dirname(test.input)), test.expected) << describe(test.flavor, test.input);
}

TEST(PathRules, Extname)
{
    TextCase const cases[] = {
        { Posix, "a.txt", "txt" },
        { Posix, "/x/a.tar.gz", "gz" },
        { Posix, "a.txt/", "txt" },
        { Posix, ".a.b", "b" },
        { Posix, "a.", "" },
        { Posix, "dir.x\\file", "x\\file" },
        { Posix, "a", kNoExtension },
        { Posix, "a.d/b", kNoExtension },
        { Posix, ".bashrc", kNoExtension },
        { Posix, "..a", kNoExtension },
        { Posix, "...", kNoExtension },
        { Posix, "..", kNoExtension },
        { Posix, "/", kNoExtension },
        { Posix, "", kNoExtension },
        { Windows, "C:\\dir.d\\file.TXT", "TXT" },
        { Windows, "a.b\\", "b" },
        { Windows, "dir.x\\file", kNoExtension },
        { Windows, "C:", kNoExtension },
        { Windows, "\\\\srv\\sh.x", kNoExtension },
    };
    for (auto const& test : cases)
        EXPECT_EQ(outcome(PathRules(test.flavor).extname(test.input)), test.expected) << describe(test.flavor, test.input);
}

TEST(PathRules, Basename)
{
    struct Case {
        PathFlavor flavor;
        std::string input;
        std::optional<std::string> suffix;
        std::string expected;
    };
    Case const cases[] = {
        { Posix, "/a/b.txt", {}, "b.txt" },
        { Posix, "/a/b.txt", ".txt", "b" },
        { Posix, "/a/b.txt", ".md", "b.txt" },
        { Posix, "/a/b.txt", "", "b.txt" },
        { Posix, "b.txt", "b.txt", "" },
        { Posix, "a/b/", {}, "b" },
        { Posix, "a/b\\c", {}, "b\\c" },
        { Posix, "/", {}, kNoBasename },
        { Posix, "", {}, kNoBasename },
        { Posix, ".", {}, kNoBasename },
        { Posix, "a/..", {}, kNoBasename },
        { Windows, "C:\\a\\b.txt", ".txt", "b" },
        { Windows, "a/b\\c", {}, "c" },
        { Windows, "C:file", {}, "file" },
        { Windows, "C:\\", {}, kNoBasename },
        { Windows, "C:", {}, kNoBasename },
        { Windows, "\\\\srv\\sh", {}, kNoBasename },
    };
    for (auto const& test : cases) {
        std::optional<std::string_view> suffix;
        if (test.suffix)
            suffix = *test.suffix;
        EXPECT_EQ(outcome(PathRules(test.flavor).basename(test.input, suffix)), test.expected)
            << describe(test.flavor, test.input) << " suffix " << test.suffix.value_or("(none)");
    }
}

TEST(PathRules, IsAbsolute)
{
    struct Case {
        PathFlavor flavor;
        std::string input;
        bool expected;
    };
    Case const cases[] = {
        { Posix, "/", true },
        { Posix, "/a", true },
        { Posix, "a", false },
        { Posix, "", false },
        { Posix, "C:\\a", false },
        { Posix, "\\\\srv\\sh", false },
        { Windows, "C:\\a", true },
        { Windows, "c:/a", true },
        { Windows, "\\\\srv\\sh\\x", true },
        { Windows, "//srv/sh", true },
        { Windows, "\\\\?\\C:\\x", true },
        { Windows, "\\\\.\\COM1", true },
        // Relative to the current drive, or to that drive's current directory.
        { Windows, "\\a", false },
        { Windows, "/a", false },
        { Windows, "C:a", false },
        { Windows, "C:", false },
        { Windows, "a", false },
        { Windows, "", false },
    };
    for (auto const& test : cases)
        EXPECT_EQ(PathRules(test.flavor).is_absolute(test.input), test.expected) << describe(test.flavor, test.input);
}

TEST(PathRules, Resolve)
{
    struct Case {
        PathFlavor flavor;
        std::string current;
        std::vector<std::string> paths;
        std::string expected;
    };
    Case const cases[] = {
        { Posix, "/home/u", {}, "/home/u" },
        { Posix, "/home/u", { "a", "b" }, "/home/u/a/b" },
        { Posix, "/home/u", { "", "a/" }, "/home/u/a" },
        { Posix, "/home/u", { "a", "/etc", "x" }, "/etc/x" },
        { Posix, "/home/u", { "..", "..", ".." }, "/" },
        { Posix, "/", { "a" }, "/a" },
        { Windows, "C:\\work", { "a" }, "C:\\work\\a" },
        { Windows, "C:\\work", { "a/../../.." }, "C:\\" },
        { Windows, "C:\\work", { "\\x" }, "C:\\x" },
        { Windows, "C:\\work", { "D:\\y", "z" }, "D:\\y\\z" },
        { Windows, "C:\\work", { "c:sub" }, "C:\\work\\sub" },
        { Windows, "C:\\work", { "D:sub" }, "D:\\sub" },
        { Windows, "C:\\work", { "\\\\srv\\sh\\x", ".." }, "\\\\srv\\sh\\" },
        { Windows, "\\\\srv\\sh\\dir", { "\\x" }, "\\\\srv\\sh\\x" },
    };
    for (auto const& test : cases) {
        auto current = [&] { return ErrorOr<std::string>(test.current); };
        EXPECT_EQ(outcome(PathRules(test.flavor).resolve(test.paths, current)), test.expected)
            << describe(test.flavor, test.current) << " + " << ::testing::PrintToString(test.paths);
    }
}

TEST(PathRules, ResolveReportsAnUnreadableCurrentDirectory)
{
    std::vector<std::string> const paths { "/absolute" };
    auto failing = [] { return ErrorOr<std::string>(Error::platform_failure("No such file or directory")); };
    for (auto flavor : { Posix, Windows })
        EXPECT_EQ(outcome(PathRules(flavor).resolve(paths, failing)), "error: failed to read current dir: No such file or directory");
}

TEST(PathRules, AppendPutsOneSeparatorBetween)
{
    struct Case {
        PathFlavor flavor;
        std::string base;
        std::string path;
        std::string expected;
    };
    Case const cases[] = {
        { Posix, "/base", "x/y", "/base/x/y" },
        { Posix, "/base", "/x", "/base/x" },
        { Posix, "/base/", "//x", "/base/x" },
        { Posix, "/base", "", "/base" },
        { Posix, "", "x", "x" },
        // Appended as it is: nothing is normalised.
        { Posix, "/base", "../x/.", "/base/../x/." },
        { Windows, "C:\\", "x", "C:\\x" },
        { Windows, "C:\\base", "x/y", "C:\\base\\x/y" },
        { Windows, "C:\\base", "/x", "C:\\base/x" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(PathRules(test.flavor).append(test.base, test.path), test.expected) << test.base << " + " << test.path;
}

// Arbitrary input never breaks the rules: every operation answers, and
// normalising is stable and keeps a path's absoluteness.
TEST(PathRules, ArbitraryInputKeepsTheInvariants)
{
    std::mt19937 random(20240611);
    std::string_view const alphabet = "a./\\:C? ";
    std::uniform_int_distribution<size_t> length(0, 14);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (auto flavor : { Posix, Windows }) {
        PathRules rules(flavor);
        for (int i = 0; i < 20000; ++i) {
            std::string path;
            for (size_t n = length(random); n > 0; --n)
                path += alphabet[pick(random)];
            auto normalized = rules.normalize(path);
            ASSERT_EQ(rules.normalize(normalized), normalized) << describe(flavor, path);
            ASSERT_EQ(rules.is_absolute(normalized), rules.is_absolute(path)) << describe(flavor, path);
            (void)rules.dirname(path);
            (void)rules.extname(path);
            (void)rules.basename(path, std::string_view("a"));
        }
    }
}

} // namespace
