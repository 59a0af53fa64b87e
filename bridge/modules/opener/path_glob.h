#pragma once

// File-system glob patterns of the opener's path scope. Pattern and path are
// normalised with the host's path rules and compared component by component:
// inside one component "*", "?" and "[...]" work as in ShellGlob and never
// reach across a separator; a component that is exactly "**" matches any
// number of whole components, none included. The whole path must match and
// letter case counts, so "/home/*/docs/**" matches "/home/ann/docs" and
// "/home/ann/docs/a/b" but not "/home/ann/more/docs/a".

#include "base/error.h"
#include "base/path_rules.h"
#include "base/shell_glob.h"

#include <string>
#include <string_view>
#include <vector>

namespace casement {

class PathGlob {
public:
    static ErrorOr<PathGlob> compile(std::string_view pattern, PathRules rules = PathRules(host_path_flavor()));

    bool matches(std::string_view path) const;
    std::string const& source() const { return m_source; }

private:
    struct Component {
        bool any_depth { false }; // "**"
        ShellGlob glob {};
    };

    explicit PathGlob(PathRules rules)
        : m_rules(rules)
    {
    }

    // The normalised path cut at its separators; a leading root gives an
    // empty first component, so absolute and relative forms never mix.
    std::vector<std::string_view> split(std::string const& normalised) const;

    PathRules m_rules;
    std::string m_source;
    std::vector<Component> m_components;
};

} // namespace casement
