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

#include <mutex>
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
    ErrorOr<std::optional<GrantedCalls>> decide(
        CommandAddress const& address, std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const;

    GrantTableGuard const& m_grants;

    // The last decision and what it was made for. A page makes the same call
    // from the same place again and again, and the grant table never
    // changes, so the grants need not be matched again. One entry, kept only
    // for short keys and labels: it holds little whatever the page sends.
    struct LastDecision {
        std::string command_key;
        bool module_key { false };
        std::string window_label;
        std::string web_view_label;
        std::optional<Url> remote_address;
        bool allowed { false };
        std::optional<GrantedCalls> granted;
    };
    mutable std::mutex m_last_lock;
    mutable std::optional<LastDecision> m_last;
};

} // namespace casement
