#include "base/xdg_user_dirs.h"

#include "base/ascii.h"

#include <optional>

namespace casement {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool is_name_character(char c)
{
    return is_ascii_alphanumeric(c) || c == '_';
}

void skip_blanks(std::string_view& text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
}

std::string without_trailing_slashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

struct Entry {
    std::string name;
    std::string folder;
};

// One line, or nothing when it is not a well-formed XDG_…_DIR assignment.
std::optional<Entry> parse_line(std::string_view line, std::string_view home)
{
    skip_blanks(line);
    size_t name_length = 0;
    while (name_length < line.size() && is_name_character(line[name_length]))
        ++name_length;
    std::string_view name = line.substr(0, name_length);
    if (!name.starts_with("XDG_") || !name.ends_with("_DIR") || name.size() <= 8)
        return {};
    line.remove_prefix(name_length);
    skip_blanks(line);
    if (!line.starts_with('='))
        return {};
    line.remove_prefix(1);
    skip_blanks(line);
    if (!line.starts_with('"'))
        return {};
    line.remove_prefix(1);

    std::string folder;
    if (line.starts_with("$HOME") && (line.size() == 5 || line[5] == '/' || line[5] == '"')) {
        // A home of "/" must not double the slash of "$HOME/Music".
        if (home != "/")
            folder = home;
        line.remove_prefix(5);
    } else if (!line.starts_with('/')) {
        return {};
    }

    bool closed = false;
    while (!line.empty()) {
        char c = line.front();
        line.remove_prefix(1);
        if (c == '"') {
            closed = true;
            break;
        }
        if (c == '\\' && !line.empty()) {
            c = line.front();
            line.remove_prefix(1);
        }
        folder += c;
    }
    if (!closed)
        return {};
    // push_back rather than assigning "/": GCC 12 reports a false overlap
    // (-Wrestrict) for that assignment at -O3.
    if (folder.empty())
        folder.push_back('/');
    return Entry { std::string(name), without_trailing_slashes(std::move(folder)) };
}

} // namespace

std::map<std::string, std::string, std::less<>> parse_xdg_user_dirs(std::string_view text, std::string_view home)
{
    std::map<std::string, std::string, std::less<>> folders;
    auto home_folder = without_trailing_slashes(std::string(home));
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        auto entry = parse_line(line, home_folder);
        if (!entry)
            continue;
        if (entry->folder == home_folder)
            folders.erase(entry->name);
        else
            folders.insert_or_assign(std::move(entry->name), std::move(entry->folder));
    }
    return folders;
}

} // namespace casement
