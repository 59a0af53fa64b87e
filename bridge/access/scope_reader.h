#pragma once

// The scope values a command restricts itself by, read from the grant table
// and converted to the command's own entry type. A command's scope comes
// from the scope ids of the grants that matched its call; a module's scope is
// shared by all its commands and, once converted, kept per module and entry
// type. The grant table's lock is held only while raw values are copied.

#include "base/error.h"
#include "bridge/dispatch/json_conversion.h"
#include "context/grants/grant_scope.h"
#include "context/grants/grant_table_guard.h"
#include "context/grants/granted_calls.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace casement {

template<typename Entry> struct ScopeValues {
    std::vector<Entry> allow;
    std::vector<Entry> deny;
};

template<typename Entry> ErrorOr<ScopeValues<Entry>> convert_scope(GrantScope const& scope)
{
    ScopeValues<Entry> values;
    auto convert_all = [](std::vector<nlohmann::json> const& from, std::vector<Entry>& into) -> ErrorOr<void> {
        into.reserve(from.size());
        for (auto const& value : from) {
            auto entry = JsonConversion<Entry>::read(value);
            if (entry.is_error())
                return Error::invalid_input("error deserializing scope: " + entry.error().message());
            into.push_back(entry.release_value());
        }
        return {};
    };
    TRY(convert_all(scope.allow, values.allow));
    TRY(convert_all(scope.deny, values.deny));
    return values;
}

class ScopeReader {
public:
    explicit ScopeReader(std::shared_ptr<GrantTableGuard const> grants)
        : m_grants(std::move(grants))
    {
    }

    // The raw values of every scope id among `granted`, in grant order.
    GrantScope command_scope(GrantedCalls const* granted) const;

    template<typename Entry> ErrorOr<ScopeValues<Entry>> command_scope(GrantedCalls const* granted) const
    {
        return convert_scope<Entry>(command_scope(granted));
    }

    template<typename Entry> ErrorOr<std::shared_ptr<ScopeValues<Entry> const>> module_scope(std::string_view module) const
    {
        CacheKey key { std::string(module), std::type_index(typeid(Entry)) };
        if (auto cached = find_cached(key))
            return std::static_pointer_cast<ScopeValues<Entry> const>(cached);
        auto converted = TRY(convert_scope<Entry>(raw_module_scope(module)));
        auto shared = std::make_shared<ScopeValues<Entry> const>(std::move(converted));
        store_cached(std::move(key), shared);
        return shared;
    }

private:
    using CacheKey = std::pair<std::string, std::type_index>;

    GrantScope raw_module_scope(std::string_view module) const;
    std::shared_ptr<void const> find_cached(CacheKey const&) const;
    void store_cached(CacheKey, std::shared_ptr<void const>) const;

    std::shared_ptr<GrantTableGuard const> m_grants;
    mutable std::mutex m_cache_mutex;
    mutable std::map<CacheKey, std::shared_ptr<void const>> m_module_cache;
};

} // namespace casement
