#include "context/grants/command_grant.h"

namespace casement {

bool CommandGrant::labels_match(std::string_view window_label, std::string_view web_view_label) const
{
    for (auto const& pattern : web_view_patterns) {
        if (pattern.matches(web_view_label))
            return true;
    }
    for (auto const& pattern : window_patterns) {
        if (pattern.matches(window_label))
            return true;
    }
    return false;
}

bool CommandGrant::matches(std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const
{
    // Cheapest tests first: the kind of origin, then the labels, and only
    // then the origin pattern test.
    if (context.is_local() != origin.is_local())
        return false;
    if (!labels_match(window_label, web_view_label))
        return false;
    return context.matches(origin);
}

} // namespace casement
