#include "base/download_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace casement;

TEST(DownloadName, KeepsOnlyAPlainVisibleFileName)
{
    struct Case {
        std::string suggested;
        std::string safe;
    };
    Case const cases[] = {
        { "report.pdf", "report.pdf" },
        { "../../.bashrc", "bashrc" },
        { "/etc/passwd", "passwd" },
        { "..\\..\\AppData\\evil.exe", "evil.exe" },
        { ".hidden", "hidden" },
        { "...", "download" },
        { "", "download" },
        { "  spaced name.txt  ", "spaced name.txt" },
        { "trailing.", "trailing" },
        { std::string("a\nb\tc\x7f.txt"), "a_b_c_.txt" },
        { std::string("nul\0inside", 10), "nul_inside" },
        { "caf\xc3\xa9.txt", "caf\xc3\xa9.txt" },
        { "bad\xff.txt", "bad\xef\xbf\xbd.txt" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(safe_download_name(c.suggested), c.safe) << c.suggested;
}

TEST(DownloadName, CutsLongNamesKeepingTheExtension)
{
    auto name = safe_download_name(std::string(500, 'x') + ".tar");
    EXPECT_EQ(name.size(), kLongestDownloadName);
    EXPECT_TRUE(name.ends_with("x.tar")) << name;
    // Never in the middle of a character.
    std::string accented;
    for (int i = 0; i < 150; ++i)
        accented += "\xc3\xa9";
    auto cut = safe_download_name(accented);
    EXPECT_LE(cut.size(), kLongestDownloadName);
    EXPECT_EQ(cut.size() % 2, 0u);
}

TEST(DownloadName, NumbersANameBeforeItsExtension)
{
    EXPECT_EQ(numbered_download_name("report.pdf", 1), "report (1).pdf");
    EXPECT_EQ(numbered_download_name("archive", 2), "archive (2)");
    EXPECT_EQ(numbered_download_name("a.b.c", 3), "a.b (3).c");
}

TEST(DownloadName, TakesTheFirstFreeName)
{
    struct Case {
        std::string suggested;
        std::set<std::string> taken;
        std::optional<std::string> chosen;
    };
    std::set<std::string> every_number { "report.pdf" };
    for (unsigned number = 1; number <= kMostNumberedDownloadNames; ++number)
        every_number.insert(numbered_download_name("report.pdf", number));
    auto all_but_last = every_number;
    all_but_last.erase(numbered_download_name("report.pdf", kMostNumberedDownloadNames));
    Case const cases[] = {
        { "report.pdf", {}, "report.pdf" },
        // The taken names are the safe ones, not what was suggested.
        { "../.report.pdf", { "report.pdf" }, "report (1).pdf" },
        { "report.pdf", { "report.pdf", "report (1).pdf", "report (3).pdf" }, "report (2).pdf" },
        { "notes", { "notes" }, "notes (1)" },
        { "report.pdf", all_but_last, "report (1000).pdf" },
        { "report.pdf", every_number, std::nullopt },
    };
    for (auto const& c : cases) {
        std::vector<std::string> asked;
        auto chosen = first_free_download_name(c.suggested, [&](std::string const& name) {
            asked.push_back(name);
            return c.taken.contains(name);
        });
        EXPECT_EQ(chosen, c.chosen) << c.suggested << " with " << c.taken.size() << " taken";
        // Stops at the free name; gives up after the safe name and every number.
        ASSERT_FALSE(asked.empty());
        if (chosen)
            EXPECT_EQ(asked.back(), *chosen);
        else
            EXPECT_EQ(asked.size(), kMostNumberedDownloadNames + 1);
    }
}
