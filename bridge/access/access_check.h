#pragma once

// The check every page call passes before its module sees it. In order: a
// denial that covers the call's origin refuses it; otherwise the grants of
// the key that match the call's origin and labels are looked up. Then:
//   - an application key from a local page passes without grants when no
//     grant names application commands at all;
//   - the channel-data fetch command always passes (it needs no grant);
//   - any other call passes only with at least one matching grant.
// Refusal reads the same whatever the reason, so the page cannot probe which
// commands exist.

#include "base/error.h"
#include "bridge/transport/command_address.h"
#include "context/grants/grant_table_guard.h"
#include "context/grants/granted_calls.h"
#include "context/grants/origin_class.h"

#include <optional>
#include <string>
#include <string_view>

namespace casement {

class AccessCheck {
public:
    explicit AccessCheck(GrantTableGuard const& grants)
        : m_grants(grants)
    {
    }

    // On a pass, the matching grants (or nothing, for calls that need none);
    // on a refusal, "Command {key} not allowed by ACL".
    ErrorOr<std::optional<GrantedCalls>> check(
        CommandAddress const& address, std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const;

    static std::string refusal_message(std::string_view command_key);

private:
    GrantTableGuard const& m_grants;
};

} // namespace casement
