#include "bridge/access/access_check.h"

#include "bridge/channel/channel_names.h"

namespace casement {

namespace {

// Longer keys and labels are checked afresh each time rather than kept.
constexpr size_t kMaxRememberedBytes = 256;
constexpr size_t kMaxRememberedAddressBytes = 4096;

// Whether two addresses are the same, compared part by part (no serialising).
bool same_address(Url const& a, Url const& b)
{
    return a.scheme() == b.scheme() && a.username() == b.username() && a.password() == b.password() && a.has_host() == b.has_host()
        && a.hostname() == b.hostname() && a.port_number() == b.port_number() && a.has_opaque_path() == b.has_opaque_path()
        && a.path_segments() == b.path_segments() && a.query() == b.query() && a.fragment() == b.fragment();
}

// The bytes an address holds beyond its fixed parts, to keep only short ones.
size_t address_bytes(Url const& address)
{
    size_t bytes = address.scheme().size() + address.username().size() + address.password().size() + address.hostname().size()
        + (address.query() ? address.query()->size() : 0) + (address.fragment() ? address.fragment()->size() : 0);
    for (auto const& segment : address.path_segments())
        bytes += segment.size() + 1;
    return bytes;
}

bool same_origin_class(OriginClass const& origin, std::optional<Url> const& remembered)
{
    if (origin.is_local() || !remembered)
        return origin.is_local() && !remembered;
    return same_address(*origin.remote_url(), *remembered);
}

} // namespace

ErrorOr<std::optional<GrantedCalls>> AccessCheck::check(
    CommandAddress const& address, std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const
{
    bool rememberable = address.key.size() <= kMaxRememberedBytes && window_label.size() <= kMaxRememberedBytes
        && web_view_label.size() <= kMaxRememberedBytes
        && (origin.is_local() || address_bytes(*origin.remote_url()) <= kMaxRememberedAddressBytes);
    if (rememberable) {
        std::lock_guard lock(m_last_lock);
        if (m_last && m_last->command_key == address.key && m_last->module_key == address.is_module_key
            && m_last->window_label == window_label && m_last->web_view_label == web_view_label
            && same_origin_class(origin, m_last->remote_address)) {
            if (!m_last->allowed)
                return Error::not_allowed(refusal_message(address.key));
            return m_last->granted;
        }
    }
    auto decision = decide(address, window_label, web_view_label, origin);
    if (rememberable) {
        std::lock_guard lock(m_last_lock);
        m_last = LastDecision {
            .command_key = std::string(address.key),
            .module_key = address.is_module_key,
            .window_label = std::string(window_label),
            .web_view_label = std::string(web_view_label),
            .remote_address = origin.is_remote() ? std::optional<Url>(*origin.remote_url()) : std::nullopt,
            .allowed = !decision.is_error(),
            .granted = decision.is_error() ? std::nullopt : decision.value(),
        };
    }
    return decision;
}

ErrorOr<std::optional<GrantedCalls>> AccessCheck::decide(
    CommandAddress const& address, std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const
{
    std::string_view command_key = address.key;
    // The guard's lookup consults the denied map before the allowed map.
    auto granted = m_grants.lookup(command_key, window_label, web_view_label, origin);

    if (!address.is_module_key && origin.is_local() && !m_grants.application_grants_present())
        return std::optional<GrantedCalls> {};
    if (command_key == kFetchChannelDataCommandKey)
        return granted;
    if (granted)
        return granted;
    return Error::not_allowed(refusal_message(command_key));
}

std::string AccessCheck::refusal_message(std::string_view command_key)
{
    return "Command " + std::string(command_key) + " not allowed by ACL";
}

} // namespace casement
