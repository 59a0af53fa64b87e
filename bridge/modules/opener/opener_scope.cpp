#include "bridge/modules/opener/opener_scope.h"

#include <string>

namespace casement {

namespace {

bool url_entry_matches(OpenerScopeEntry const& entry, std::string_view url, std::optional<std::string_view> program)
{
    auto const* pattern = entry.url_pattern();
    return pattern && pattern->glob.matches(url) && entry.application.admits(program);
}

bool path_pattern_matches(OpenerScopeEntry const& entry, std::string_view path)
{
    auto const* pattern = entry.path_pattern();
    return pattern && pattern->glob.matches(path);
}

// The absolute form the path scope judges, or nothing when there is none.
std::optional<std::string> scoped_form(std::string_view path, PathEnvironment const& environment)
{
    // A NUL would cut the path short on its way to the system, so the text
    // checked would not be the one opened.
    if (path.empty() || path.find('\0') != std::string_view::npos)
        return {};
    std::string text(path);
    if (environment.canonical) {
        if (auto canonical = environment.canonical(text))
            return canonical;
    }
    auto absolute = absolute_path(text, environment);
    if (absolute.is_error())
        return {};
    return absolute.release_value();
}

Error refusal(std::string_view what, std::string_view target, std::optional<std::string_view> program)
{
    std::string message = "Not allowed to open ";
    message += what;
    message += ' ';
    message += target;
    if (program) {
        message += " with ";
        message += *program;
    }
    return Error::not_allowed(std::move(message));
}

} // namespace

OpenerScope& OpenerScope::add(ScopeValues<OpenerScopeEntry> const& values)
{
    for (auto const& entry : values.allow)
        m_allow.push_back(&entry);
    for (auto const& entry : values.deny)
        m_deny.push_back(&entry);
    return *this;
}

bool OpenerScope::allows_url(std::string_view url, std::optional<std::string_view> program) const
{
    for (auto const* entry : m_deny) {
        if (url_entry_matches(*entry, url, program))
            return false;
    }
    for (auto const* entry : m_allow) {
        if (url_entry_matches(*entry, url, program))
            return true;
    }
    return false;
}

bool OpenerScope::allows_path(std::string_view path, std::optional<std::string_view> program, PathEnvironment const& environment) const
{
    auto scoped = scoped_form(path, environment);
    if (!scoped)
        return false;
    for (auto const* entry : m_deny) {
        if (path_pattern_matches(*entry, *scoped))
            return false;
    }
    bool pattern_allows = false;
    bool program_admitted = false;
    for (auto const* entry : m_allow) {
        if (!entry->path_pattern())
            continue;
        pattern_allows = pattern_allows || path_pattern_matches(*entry, *scoped);
        program_admitted = program_admitted || entry->application.admits(program);
    }
    return pattern_allows && program_admitted;
}

Error url_refusal(std::string_view url, std::optional<std::string_view> program)
{
    return refusal("url", url, program);
}

Error path_refusal(std::string_view path, std::optional<std::string_view> program)
{
    return refusal("path", path, program);
}

} // namespace casement
