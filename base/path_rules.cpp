/*
 * Splits path text into a prefix, a root flag and components, and builds the other path operations
 * on that split. parse() does the reading and render() the writing; normalize, dirname, extname,
 * basename and is_absolute start from parse(), while join and resolve combine texts and normalise
 * the result. The work is on text alone, with no look at the file system; resolve takes the
 * current directory from a function the caller passes. Components are views into the parsed text,
 * so that text must live as long as the parts are used.
 */
#include "base/path_rules.h"

#include "base/ascii.h"

namespace casement {

PathParts PathRules::parse(std::string_view path) const
{
    PathParts parts;
    // Answers false past the end, so the checks below can look ahead in short text.
    auto separator_at = [&](size_t i) { return i < path.size() && is_separator(path[i]); };
    auto component_end = [&](size_t from) {
        while (from < path.size() && !is_separator(path[from]))
            ++from;
        return from;
    };

    size_t position = 0;
    if (m_flavor == PathFlavor::Windows) {
        if (separator_at(0) && separator_at(1)) {
            if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && separator_at(3)) {
                // "\\?\name" (verbatim, backslashes only) or "\\.\name" (device).
                bool verbatim = path.starts_with("\\\\?\\");
                parts.prefix_kind = verbatim ? PathParts::PrefixKind::Verbatim : PathParts::PrefixKind::Device;
                size_t name_end = component_end(4);
                std::string_view name = path.substr(4, name_end - 4);
                // The prefix is rebuilt with backslashes, whatever separators the text used.
                parts.prefix = std::string("\\\\") + path[2] + "\\" + std::string(name);
                position = name_end;
                // "\\?\UNC\server\share" names a share verbatim.
                if (verbatim && equals_ignoring_ascii_case(name, "UNC") && separator_at(name_end)) {
                    size_t server_end = component_end(name_end + 1);
                    parts.prefix += "\\" + std::string(path.substr(name_end + 1, server_end - name_end - 1));
                    position = server_end;
                    if (separator_at(server_end)) {
                        size_t share_end = component_end(server_end + 1);
                        parts.prefix += "\\" + std::string(path.substr(server_end + 1, share_end - server_end - 1));
                        position = share_end;
                    }
                }
            } else if (path.size() >= 3 && !separator_at(2)) {
                // "\\server\share"; a share is needed for the second part.
                parts.prefix_kind = PathParts::PrefixKind::Unc;
                size_t server_end = component_end(2);
                parts.prefix = "\\\\" + std::string(path.substr(2, server_end - 2));
                position = server_end;
                if (separator_at(server_end)) {
                    size_t share_end = component_end(server_end + 1);
                    // An empty share is not taken: "\\srv\" gives the prefix "\\srv" and leaves
                    // the last separator to count as the root.
                    if (share_end > server_end + 1) {
                        parts.prefix += "\\" + std::string(path.substr(server_end + 1, share_end - server_end - 1));
                        position = share_end;
                    }
                }
            }
            // Three or more leading separators: a plain root.
        } else if (path.size() >= 2 && is_ascii_alpha(path[0]) && path[1] == ':') {
            parts.prefix_kind = PathParts::PrefixKind::Drive;
            parts.prefix = std::string(path.substr(0, 2));
            position = 2;
        }
    }

    // Tested just after the prefix, so "C:\a" has a root and "C:a" does not.
    parts.has_root = separator_at(position);
    while (position < path.size()) {
        // Runs of separators and a trailing one add no components: "a//b/" gives a and b.
        if (is_separator(path[position])) {
            ++position;
            continue;
        }
        size_t end = component_end(position);
        std::string_view component = path.substr(position, end - position);
        if (component != ".")
            parts.components.push_back(component);
        position = end;
    }
    return parts;
}

std::string PathRules::render(PathParts const& parts) const
{
    std::string text = parts.prefix;
    if (parts.has_root)
        text += separator();
    // A relative path whose first name looks like a drive ("a\..\C:x" once
    // normalised) keeps a leading ".\" so that it is not read back as one.
    if (m_flavor == PathFlavor::Windows && text.empty() && !parts.components.empty()) {
        auto first = parts.components.front();
        if (first.size() >= 2 && is_ascii_alpha(first[0]) && first[1] == ':')
            text = ".\\";
    }
    for (size_t i = 0; i < parts.components.size(); ++i) {
        if (i > 0)
            text += separator();
        text += parts.components[i];
    }
    return text;
}

std::string PathRules::normalize(std::string_view path) const
{
    auto parts = parse(path);
    // Verbatim paths come back untouched, with "." and ".." left in.
    if (parts.prefix_kind == PathParts::PrefixKind::Verbatim)
        return std::string(path);

    // UNC and device prefixes stand for a root even without a separator.
    bool anchored = parts.has_root || parts.prefix_kind == PathParts::PrefixKind::Unc || parts.prefix_kind == PathParts::PrefixKind::Device;
    std::vector<std::string_view> kept;
    kept.reserve(parts.components.size());
    for (auto component : parts.components) {
        // A ".." cancels the name before it. With nothing to cancel it is dropped under a root and
        // kept in a relative path: "/../b" becomes "/b", and "a/../../b" becomes "../b".
        if (component != "..") {
            kept.push_back(component);
        } else if (!kept.empty() && kept.back() != "..") {
            kept.pop_back();
        } else if (!anchored) {
            kept.push_back(component);
        }
    }
    parts.components = std::move(kept);
    auto text = render(parts);
    return text.empty() ? std::string(".") : text;
}

std::string PathRules::join(std::span<std::string const> paths) const
{
    // The first text alone decides the prefix and root: it is normalised
    // first, so that a bare root followed by a name ("\\" and "srv") cannot
    // run together into a UNC prefix ("\\srv").
    std::optional<std::string> joined;
    for (auto const& path : paths) {
        if (path.empty())
            continue;
        // Later texts are appended even when they start with a separator, so "/a" and "/b" give
        // "/a/b".
        joined = joined ? append(*joined, path) : normalize(path);
    }
    // The last pass lets a ".." cancel a name from an earlier text: "a" and "../b" give "b".
    return joined ? normalize(*joined) : std::string(".");
}

ErrorOr<std::string> PathRules::dirname(std::string_view path) const
{
    auto parts = parse(path);
    // Only a prefix or root is left, as in "/", or the path is empty or just ".".
    if (parts.components.empty())
        return Error::invalid_input("path does not have a parent");
    parts.components.pop_back();
    auto text = render(parts);
    return text.empty() ? std::string(".") : text;
}

ErrorOr<std::string> PathRules::extname(std::string_view path) const
{
    auto parts = parse(path);
    if (parts.components.empty() || parts.components.back() == "..")
        return Error::invalid_input("path does not have an extension");
    auto name = parts.components.back();
    auto dot = name.rfind('.');
    auto first_non_dot = name.find_first_not_of('.');
    // The last dot must follow some character that is not a dot. ".profile" has its last dot at 0
    // and its first other character at 1, so it has no extension; "a.tar.gz" gives "gz", and "a."
    // gives an empty one.
    if (dot == std::string_view::npos || first_non_dot == std::string_view::npos || first_non_dot > dot)
        return Error::invalid_input("path does not have an extension");
    return std::string(name.substr(dot + 1));
}

ErrorOr<std::string> PathRules::basename(std::string_view path, std::optional<std::string_view> suffix) const
{
    auto parts = parse(path);
    if (parts.components.empty() || parts.components.back() == "..")
        return Error::invalid_input("path does not have a basename");
    auto name = parts.components.back();
    // The match is exact, including letter case, and may take the whole name, leaving an empty
    // result.
    if (suffix && name.ends_with(*suffix))
        name.remove_suffix(suffix->size());
    return std::string(name);
}

bool PathRules::is_absolute(std::string_view path) const
{
    auto parts = parse(path);
    switch (parts.prefix_kind) {
    case PathParts::PrefixKind::None:
    case PathParts::PrefixKind::Drive:
        // Under Windows rules a root without a drive is not absolute, as "\a" still depends on the
        // current drive.
        return parts.has_root && (m_flavor == PathFlavor::Posix || parts.prefix_kind == PathParts::PrefixKind::Drive);
    case PathParts::PrefixKind::Unc:
    case PathParts::PrefixKind::Device:
    case PathParts::PrefixKind::Verbatim:
        return true;
    }
    return false;
}

std::string PathRules::append(std::string_view base, std::string_view path) const
{
    if (base.empty())
        return std::string(path);
    std::string text(base);
    // When base ends in a separator, those leading path are dropped: "a/" and "//b" give "a/b".
    if (is_separator(base.back())) {
        while (!path.empty() && is_separator(path.front()))
            path.remove_prefix(1);
    } else if (!path.empty() && !is_separator(path.front())) {
        text += separator();
    }
    text += path;
    return text;
}

std::string PathRules::push(std::string const& base, std::string_view path) const
{
    if (path.empty())
        return base;
    if (is_absolute(path))
        return std::string(path);
    if (m_flavor == PathFlavor::Windows) {
        auto parts = parse(path);
        // A rooted path without a drive keeps the prefix of base: "\x" on "C:\a" gives "C:\x".
        if (parts.prefix_kind == PathParts::PrefixKind::None && parts.has_root)
            return parse(base).prefix + std::string(path);
        if (parts.prefix_kind == PathParts::PrefixKind::Drive) {
            // Drops the drive letter and colon. The rest has no leading separator, because
            // is_absolute() above has already taken rooted drive paths.
            auto rest = path.substr(2);
            auto base_parts = parse(base);
            if (base_parts.prefix_kind == PathParts::PrefixKind::Drive && equals_ignoring_ascii_case(base_parts.prefix, parts.prefix))
                return append(base, rest);
            // Another drive starts from its root: "D:x" on "C:\a" gives "D:\x".
            return append(parts.prefix + separator(), rest);
        }
    }
    return append(base, path);
}

ErrorOr<std::string> PathRules::resolve(std::span<std::string const> paths, CurrentDirectory const& current_directory) const
{
    // The directory is read before the paths are looked at, so a failure here is returned even
    // when one of them is absolute. An empty function counts as a failure.
    auto directory = current_directory ? current_directory() : ErrorOr<std::string>(Error::invalid_input("no way to read it"));
    if (directory.is_error())
        return Error::invalid_input("failed to read current dir: " + directory.error().message());
    std::string resolved = directory.release_value();
    // Each path is applied to the result so far, so the last absolute one discards what came
    // before it.
    for (auto const& path : paths)
        resolved = push(resolved, path);
    return normalize(resolved);
}

} // namespace casement
