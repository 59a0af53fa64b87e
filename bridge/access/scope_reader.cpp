#include "bridge/access/scope_reader.h"

namespace casement {

GrantScope ScopeReader::command_scope(GrantedCalls const* granted) const
{
    GrantScope combined;
    if (!granted)
        return combined;
    for (auto const& grant : *granted) {
        if (!grant.scope_id)
            continue;
        if (auto scope = m_grants->scope(*grant.scope_id)) {
            combined.allow.insert(combined.allow.end(), scope->allow.begin(), scope->allow.end());
            combined.deny.insert(combined.deny.end(), scope->deny.begin(), scope->deny.end());
        }
    }
    return combined;
}

GrantScope ScopeReader::raw_module_scope(std::string_view module) const
{
    if (auto scope = m_grants->module_scope(module))
        return std::move(*scope);
    return {};
}

std::shared_ptr<void const> ScopeReader::find_cached(CacheKey const& key) const
{
    std::lock_guard lock(m_cache_mutex);
    auto it = m_module_cache.find(key);
    return it == m_module_cache.end() ? nullptr : it->second;
}

void ScopeReader::store_cached(CacheKey key, std::shared_ptr<void const> value) const
{
    // Two threads may convert the same scope at once; the first one kept wins
    // and both results are equal anyway.
    std::lock_guard lock(m_cache_mutex);
    m_module_cache.try_emplace(std::move(key), std::move(value));
}

} // namespace casement
