#include "bridge/modules/opener/path_glob.h"

namespace casement {

std::vector<std::string_view> PathGlob::split(std::string const& normalised) const
{
    std::vector<std::string_view> components;
    std::string_view rest = normalised;
    for (;;) {
        size_t end = 0;
        while (end < rest.size() && !m_rules.is_separator(rest[end]))
            ++end;
        components.push_back(rest.substr(0, end));
        if (end == rest.size())
            return components;
        rest.remove_prefix(end + 1);
    }
}

ErrorOr<PathGlob> PathGlob::compile(std::string_view pattern, PathRules rules)
{
    PathGlob glob(rules);
    glob.m_source = std::string(pattern);
    auto normalised = rules.normalize(pattern);
    for (auto text : glob.split(normalised)) {
        Component component;
        if (text == "**")
            component.any_depth = true;
        else
            component.glob = TRY(ShellGlob::compile(text));
        glob.m_components.push_back(std::move(component));
    }
    return glob;
}

bool PathGlob::matches(std::string_view path) const
{
    auto normalised = m_rules.normalize(path);
    auto components = split(normalised);

    // As in ShellGlob, on a mismatch the latest "**" takes one more component
    // and matching resumes after it; earlier ones never need revisiting.
    constexpr size_t none = SIZE_MAX;
    size_t pattern_index = 0;
    size_t index = 0;
    size_t resume_pattern = none;
    size_t resume_index = 0;
    while (index < components.size()) {
        if (pattern_index < m_components.size()) {
            auto const& component = m_components[pattern_index];
            if (component.any_depth) {
                resume_pattern = ++pattern_index;
                resume_index = index;
                continue;
            }
            if (component.glob.matches(components[index])) {
                ++pattern_index;
                ++index;
                continue;
            }
        }
        if (resume_pattern == none)
            return false;
        pattern_index = resume_pattern;
        index = ++resume_index;
    }
    while (pattern_index < m_components.size() && m_components[pattern_index].any_depth)
        ++pattern_index;
    return pattern_index == m_components.size();
}

} // namespace casement
