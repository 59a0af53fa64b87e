#include "bridge/transport/origin_address_cache.h"

namespace casement {

ErrorOr<Url> OriginAddressCache::parse(std::string_view origin_text)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_address && m_text == origin_text)
            return *m_address;
    }
    auto address = TRY(Url::parse(origin_text));
    std::lock_guard lock(m_mutex);
    m_text = origin_text;
    m_address = address;
    return address;
}

} // namespace casement
