#include "bridge/access/access_check.h"

#include "bridge/channel/channel_names.h"

namespace casement {

ErrorOr<std::optional<GrantedCalls>> AccessCheck::check(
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
