#include "context/grants/grant_table_guard.h"

#include <utility>

namespace casement {

GrantTableGuard::GrantTableGuard(GrantTable table)
    : m_table(std::move(table))
{
}

std::optional<GrantedCalls> GrantTableGuard::lookup(
    std::string_view command_key, std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const
{
    std::lock_guard lock(m_mutex);
    return m_table.lookup(command_key, window_label, web_view_label, origin);
}

std::optional<GrantScope> GrantTableGuard::module_scope(std::string_view module) const
{
    std::lock_guard lock(m_mutex);
    if (auto const* found = m_table.find_module_scope(module))
        return *found;
    return std::nullopt;
}

std::optional<GrantScope> GrantTableGuard::scope(uint64_t scope_id) const
{
    std::lock_guard lock(m_mutex);
    if (auto const* found = m_table.find_scope(scope_id))
        return *found;
    return std::nullopt;
}

bool GrantTableGuard::application_grants_present() const
{
    std::lock_guard lock(m_mutex);
    return m_table.application_grants_present;
}

} // namespace casement
