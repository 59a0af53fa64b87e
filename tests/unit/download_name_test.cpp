#include "base/download_name.h"

#include <gtest/gtest.h>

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
