#pragma once

// For which pages a grant holds: pages of the program's own (local) origin,
// or remote pages whose address passes an origin pattern.

#include "context/grants/origin_class.h"
#include "context/grants/origin_pattern.h"

#include <optional>
#include <utility>

namespace casement {

class GrantContext {
public:
    static GrantContext local() { return GrantContext(std::nullopt); }
    static GrantContext remote(OriginPattern origin) { return GrantContext(std::move(origin)); }

    bool is_local() const { return !m_origin.has_value(); }
    bool is_remote() const { return m_origin.has_value(); }

    // The admitted origin of a remote grant; null for a local one.
    OriginPattern const* origin_pattern() const { return m_origin ? &*m_origin : nullptr; }

    // Local admits local calls only; remote admits remote calls whose
    // requesting address passes the origin pattern.
    bool matches(OriginClass const& origin) const
    {
        if (is_local() || origin.is_local())
            return is_local() == origin.is_local();
        return m_origin->test(*origin.remote_url());
    }

private:
    explicit GrantContext(std::optional<OriginPattern> origin)
        : m_origin(std::move(origin))
    {
    }

    std::optional<OriginPattern> m_origin;
};

} // namespace casement
