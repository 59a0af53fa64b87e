#pragma once

// Lexical path rules of the two kinds of host the shell runs on. Nothing here
// touches a file system: every operation works on the text alone, so the
// rules of either host can be used (and tested) on any machine.
//
// POSIX paths separate components with "/" only. Windows paths accept "\"
// and "/" alike, may start with a prefix (a drive "C:", a UNC share
// "\\server\share", or a device or verbatim prefix "\\.\name", "\\?\name")
// and are always written back with "\".

#include "base/error.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

enum class PathFlavor { Posix, Windows };

// The rules of the operating system this build runs on.
constexpr PathFlavor host_path_flavor()
{
#ifdef _WIN32
    return PathFlavor::Windows;
#else
    return PathFlavor::Posix;
#endif
}

// A path taken apart. `components` excludes empty and "." components but
// keeps ".." (which only normalisation may cancel); they view the parsed text.
struct PathParts {
    enum class PrefixKind { None, Drive, Unc, Device, Verbatim };
    PrefixKind prefix_kind { PrefixKind::None };
    // The prefix as it is written back: "C:", "\\server\share", "\\?\C:".
    std::string prefix;
    bool has_root { false };
    std::vector<std::string_view> components;
};

class PathRules {
public:
    // Reads the current directory of the process, or says why it cannot.
    using CurrentDirectory = std::function<ErrorOr<std::string>()>;

    explicit constexpr PathRules(PathFlavor flavor)
        : m_flavor(flavor)
    {
    }

    PathFlavor flavor() const { return m_flavor; }
    char separator() const { return m_flavor == PathFlavor::Windows ? '\\' : '/'; }
    bool is_separator(char c) const { return c == '/' || (m_flavor == PathFlavor::Windows && c == '\\'); }

    PathParts parse(std::string_view path) const;

    // Repeated separators collapse, "." components go, ".." cancels the
    // component before it (and is dropped at a root), a trailing separator
    // goes; an empty result is ".". Windows verbatim paths ("\\?\…") name
    // files literally and come back unchanged.
    std::string normalize(std::string_view path) const;

    // The non-empty texts joined with the separator, normalised.
    std::string join(std::span<std::string const> paths) const;

    // The path without its last component ("." when nothing is left).
    // "path does not have a parent" for a root, a bare prefix or an empty path.
    ErrorOr<std::string> dirname(std::string_view path) const;

    // The last component's extension without the dot. Leading dots belong to
    // the name (".profile" has none); "name." has the empty extension.
    // "path does not have an extension" otherwise.
    ErrorOr<std::string> extname(std::string_view path) const;

    // The last component, without `suffix` when it ends with it.
    // "path does not have a basename" for a root, a bare prefix, an empty
    // path or a path ending in "..".
    ErrorOr<std::string> basename(std::string_view path, std::optional<std::string_view> suffix = {}) const;

    // POSIX: starts with "/". Windows: a drive with a root ("C:\"), or a UNC,
    // device or verbatim prefix; "\x" and "C:x" depend on the current drive
    // or directory and are not absolute.
    bool is_absolute(std::string_view path) const;

    // The current directory with each text appended in turn, normalised. An
    // absolute text replaces what came before; on Windows a text rooted
    // without a drive keeps the drive so far, and a drive-relative text
    // ("D:x") continues the path so far when it names the same drive.
    // "failed to read current dir: {reason}" when the directory cannot be read.
    ErrorOr<std::string> resolve(std::span<std::string const> paths, CurrentDirectory const& current_directory) const;

    // `path` appended to `base` as it is, with one separator between them.
    std::string append(std::string_view base, std::string_view path) const;

    // The written form of parsed parts; "" when they are empty.
    std::string render(PathParts const&) const;

private:
    // Appends one text of resolve() to an absolute path.
    std::string push(std::string const& base, std::string_view path) const;

    PathFlavor m_flavor;
};

} // namespace casement
