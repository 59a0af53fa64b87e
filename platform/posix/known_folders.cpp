#include "platform/known_folders.h"

#include "base/xdg_user_dirs.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace casement::platform {

namespace {

// The user-directories file is a few hundred bytes; anything beyond this is
// not a file we should be reading.
constexpr std::streamsize kMaxUserDirsFileSize = 64 * 1024;

std::optional<std::string> environment_value(char const* name)
{
    char const* value = std::getenv(name);
    if (!value || !*value)
        return {};
    return std::string(value);
}

std::optional<std::string> home_folder()
{
    if (auto home = environment_value("HOME"))
        return home;
    // No $HOME (e.g. a service account): ask the user database.
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir || !*found->pw_dir)
        return {};
    return std::string(found->pw_dir);
}

// An XDG base directory: its variable when set (taken as it is, as the
// desktop libraries do, so that our data home is the web view's), else its
// default below the home folder.
std::optional<std::string> base_directory(char const* variable, char const* below_home)
{
    if (auto value = environment_value(variable))
        return value;
    auto home = home_folder();
    if (!home)
        return {};
    return *home + (home->ends_with('/') ? "" : "/") + below_home;
}

std::optional<std::string> read_small_file(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string text(static_cast<size_t>(kMaxUserDirsFileSize), '\0');
    file.read(text.data(), kMaxUserDirsFileSize);
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

std::optional<std::string> user_directory(std::string_view variable)
{
    auto home = home_folder();
    auto config = base_directory("XDG_CONFIG_HOME", ".config");
    if (!home || !config)
        return {};
    if (auto text = read_small_file(*config + "/user-dirs.dirs")) {
        auto folders = parse_xdg_user_dirs(*text, *home);
        if (auto it = folders.find(variable); it != folders.end())
            return it->second;
    }
    // Without an entry only the desktop has a customary place.
    if (variable == "XDG_DESKTOP_DIR")
        return *home + (home->ends_with('/') ? "" : "/") + "Desktop";
    return {};
}

std::optional<std::string> temp_folder()
{
    auto folder = environment_value("TMPDIR").value_or("/tmp");
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    return folder;
}

} // namespace

std::optional<std::string> known_folder(KnownFolder folder)
{
    switch (folder) {
    case KnownFolder::Home:
        return home_folder();
    case KnownFolder::Config:
        return base_directory("XDG_CONFIG_HOME", ".config");
    case KnownFolder::Data:
    case KnownFolder::LocalData:
        return base_directory("XDG_DATA_HOME", ".local/share");
    case KnownFolder::Cache:
        return base_directory("XDG_CACHE_HOME", ".cache");
    case KnownFolder::Temp:
        return temp_folder();
    case KnownFolder::Desktop:
        return user_directory("XDG_DESKTOP_DIR");
    case KnownFolder::Documents:
        return user_directory("XDG_DOCUMENTS_DIR");
    case KnownFolder::Downloads:
        return user_directory("XDG_DOWNLOAD_DIR");
    case KnownFolder::Music:
        return user_directory("XDG_MUSIC_DIR");
    case KnownFolder::Pictures:
        return user_directory("XDG_PICTURES_DIR");
    case KnownFolder::Public:
        return user_directory("XDG_PUBLICSHARE_DIR");
    case KnownFolder::Templates:
        return user_directory("XDG_TEMPLATES_DIR");
    case KnownFolder::Videos:
        return user_directory("XDG_VIDEOS_DIR");
    }
    return {};
}

std::optional<std::string> executable_folder()
{
    // The link's target length is unknown in advance: grow until it fits.
    std::vector<char> buffer(1024);
    while (buffer.size() <= 1024 * 1024) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<size_t>(length) < buffer.size()) {
            std::string path(buffer.data(), static_cast<size_t>(length));
            auto slash = path.rfind('/');
            if (slash == std::string::npos)
                return {};
            return slash == 0 ? std::string("/") : path.substr(0, slash);
        }
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

} // namespace casement::platform
