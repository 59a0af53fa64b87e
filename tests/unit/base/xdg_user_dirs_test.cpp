#include "base/xdg_user_dirs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace casement;

namespace {

using Folders = std::map<std::string, std::string, std::less<>>;

TEST(XdgUserDirs, ReadsTheFileTheDesktopWrites)
{
    constexpr std::string_view file = R"(# This file is written by xdg-user-dirs-update
# If you want to change or add directories, just edit the line you're
# interested in. All local changes will be retained on the next run.
XDG_DESKTOP_DIR="$HOME/Desktop"
XDG_DOWNLOAD_DIR="$HOME/Downloads"
XDG_TEMPLATES_DIR="$HOME/"
XDG_PUBLICSHARE_DIR="/srv/public/"
XDG_MUSIC_DIR="$HOME/Musik und \"Hörspiele\""
)";
    EXPECT_EQ(parse_xdg_user_dirs(file, "/home/ada"),
        (Folders {
            { "XDG_DESKTOP_DIR", "/home/ada/Desktop" },
            { "XDG_DOWNLOAD_DIR", "/home/ada/Downloads" },
            { "XDG_MUSIC_DIR", "/home/ada/Musik und \"Hörspiele\"" },
            { "XDG_PUBLICSHARE_DIR", "/srv/public" },
        }));
}

TEST(XdgUserDirs, SkipsWhatIsNotAnAssignmentOfAFolder)
{
    struct Case {
        char const* line;
        char const* why;
    };
    Case const cases[] = {
        { R"(XDG_MUSIC_DIR="Music")", "relative value" },
        { R"(XDG_MUSIC_DIR="$HOMEMusic")", "variable that only starts like $HOME" },
        { R"(XDG_MUSIC_DIR=$HOME/Music)", "unquoted" },
        { R"(XDG_MUSIC_DIR="$HOME/Music)", "unterminated" },
        { R"(XDG_MUSIC="$HOME/Music")", "not a _DIR name" },
        { R"(XDG__DIR="$HOME/Music")", "empty kind" },
        { R"(# XDG_MUSIC_DIR="$HOME/Music")", "comment" },
        { R"(export XDG_MUSIC_DIR="$HOME/Music")", "shell command" },
        { "XDG_MUSIC_DIR=\"$HOME/Music\\", "escape at the end" },
    };
    for (auto const& test : cases)
        EXPECT_TRUE(parse_xdg_user_dirs(test.line, "/home/ada").empty()) << test.why;
}

TEST(XdgUserDirs, LaterLinesWinAndPointingAtHomeSwitchesAKindOff)
{
    constexpr std::string_view file = "  XDG_VIDEOS_DIR = \"/media/videos\"\r\n"
                                      "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n"
                                      "XDG_DOCUMENTS_DIR=\"/home/ada/Documents\"\n"
                                      "XDG_DOCUMENTS_DIR=\"$HOME\"";
    EXPECT_EQ(parse_xdg_user_dirs(file, "/home/ada/"), (Folders { { "XDG_VIDEOS_DIR", "/home/ada/Videos" } }));
}

TEST(XdgUserDirs, HomeAtTheRootDoesNotDoubleTheSlash)
{
    EXPECT_EQ(parse_xdg_user_dirs("XDG_MUSIC_DIR=\"$HOME/Music\"", "/"), (Folders { { "XDG_MUSIC_DIR", "/Music" } }));
}

} // namespace
