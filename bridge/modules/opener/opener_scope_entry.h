#pragma once

// One value of the opener's scope lists, as the grants carry it:
//
//     {"url": "<glob over the whole URL text>", "app": <application rule>}
//     {"path": "<file-system glob>", "app": <application rule>}
//
// "app" is optional (see ApplicationRule). URL globs use ShellGlob: "*" also
// matches "/", and letter case counts. Path globs use PathGlob. The patterns
// are compiled when the entry is read, and module scopes are read once.

#include "base/error.h"
#include "base/shell_glob.h"
#include "bridge/dispatch/json_conversion.h"
#include "bridge/modules/opener/application_rule.h"
#include "bridge/modules/opener/path_glob.h"

#include <nlohmann/json.hpp>
#include <variant>

namespace casement {

struct OpenerScopeEntry {
    // The member that carries the entry's application rule.
    static constexpr char const* application_member = "app";

    struct UrlPattern {
        ShellGlob glob;
    };
    struct PathPattern {
        PathGlob glob;
    };

    std::variant<UrlPattern, PathPattern> pattern;
    ApplicationRule application {};

    static ErrorOr<OpenerScopeEntry> from_json(nlohmann::json const&);

    UrlPattern const* url_pattern() const { return std::get_if<UrlPattern>(&pattern); }
    PathPattern const* path_pattern() const { return std::get_if<PathPattern>(&pattern); }
};

template<> struct JsonConversion<OpenerScopeEntry> {
    static ErrorOr<OpenerScopeEntry> read(nlohmann::json const& value) { return OpenerScopeEntry::from_json(value); }
};

} // namespace casement
