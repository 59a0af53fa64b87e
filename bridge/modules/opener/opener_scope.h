#pragma once

// The scope of one opener call and its two checks. The scope is the entries
// of the call's own grants followed by the opener module's entries; a deny
// entry always wins over an allow entry.
//
// URL check: the URL text as received (never normalised) is refused when a
// deny URL entry matches it and admits the call's program, else allowed when
// an allow URL entry does. Path entries never match a URL.
//
// Path check: the path is made absolute and, when it exists, resolved to its
// canonical form. It is refused when a deny path pattern matches; otherwise
// an allow path pattern must match and at least one allow path entry must
// admit the call's program. URL entries never match a path.

#include "base/error.h"
#include "bridge/modules/opener/opener_scope_entry.h"
#include "bridge/modules/opener/path_environment.h"
#include "bridge/access/scope_reader.h"

#include <optional>
#include <string_view>
#include <vector>

namespace casement {

class OpenerScope {
public:
    // Appends both lists of `values`, which must outlive the scope.
    OpenerScope& add(ScopeValues<OpenerScopeEntry> const& values);

    bool allows_url(std::string_view url, std::optional<std::string_view> program) const;
    bool allows_path(std::string_view path, std::optional<std::string_view> program, PathEnvironment const&) const;

private:
    std::vector<OpenerScopeEntry const*> m_allow;
    std::vector<OpenerScopeEntry const*> m_deny;
};

// "Not allowed to open url {url}{ with {program}}".
Error url_refusal(std::string_view url, std::optional<std::string_view> program);
// "Not allowed to open path {path}{ with {program}}".
Error path_refusal(std::string_view path, std::optional<std::string_view> program);

} // namespace casement
