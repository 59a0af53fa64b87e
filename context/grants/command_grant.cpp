#include "context/grants/command_grant.h"

namespace casement {

bool CommandGrant::labels_match(std::string_view window_label, std::string_view webview_label) const
{
    for (auto const& pattern : webview_patterns) {
        if (pattern.matches(webview_label))
            return true;
    }
    for (auto const& pattern : window_patterns) {
        if (pattern.matches(window_label))
            return true;
    }
    return false;
}

bool CommandGrant::matches(std::string_view window_label, std::string_view webview_label, OriginClass const& origin) const
{
    // Cheapest tests first: the kind of origin, then the labels, and only
    // then the origin pattern test.
    if (context.is_local() != origin.is_local())
        return false;
    if (!labels_match(window_label, webview_label))
        return false;
    return context.matches(origin);
}

} // namespace casement
