#pragma once

// How the address that made a page call is classified: a page of the
// program's own (local) origin, or a remote page together with its address.

#include "base/url.h"

#include <optional>
#include <utility>

namespace casement {

class OriginClass {
public:
    static OriginClass local() { return OriginClass(std::nullopt); }
    static OriginClass remote(Url requesting_url) { return OriginClass(std::move(requesting_url)); }

    bool is_local() const { return !m_remote_url.has_value(); }
    bool is_remote() const { return m_remote_url.has_value(); }

    // The requesting address of a remote call; null for a local one.
    Url const* remote_url() const { return m_remote_url ? &*m_remote_url : nullptr; }

private:
    explicit OriginClass(std::optional<Url> remote_url)
        : m_remote_url(std::move(remote_url))
    {
    }

    std::optional<Url> m_remote_url;
};

} // namespace casement
