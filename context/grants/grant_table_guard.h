#pragma once

// The grant table as the page bridge holds it: behind one mutex, taken for
// one lookup at a time and never while a command runs. Everything handed out
// is a copy; compiled patterns inside it are shared, not duplicated.

#include "context/grants/grant_scope.h"
#include "context/grants/grant_table.h"
#include "context/grants/granted_calls.h"
#include "context/grants/origin_class.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace casement {

class GrantTableGuard {
public:
    explicit GrantTableGuard(GrantTable table);

    GrantTableGuard(GrantTableGuard const&) = delete;
    GrantTableGuard& operator=(GrantTableGuard const&) = delete;

    std::optional<GrantedCalls> lookup(
        std::string_view command_key, std::string_view window_label, std::string_view web_view_label, OriginClass const& origin) const;

    // The scope of a whole module, by the name used in command keys.
    std::optional<GrantScope> module_scope(std::string_view module) const;
    std::optional<GrantScope> scope(uint64_t scope_id) const;

    bool application_grants_present() const;

private:
    mutable std::mutex m_mutex;
    GrantTable m_table;
};

} // namespace casement
