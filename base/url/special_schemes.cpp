// The special schemes of URLs and their default ports.

#include "base/url.h"

namespace casement {

// https://url.spec.whatwg.org/#special-scheme
bool Url::is_special_scheme(std::string_view scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" || scheme == "file";
}

// https://url.spec.whatwg.org/#default-port
std::optional<uint16_t> Url::default_port_for_scheme(std::string_view scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

// https://url.spec.whatwg.org/#is-special
bool Url::is_special() const
{
    return is_special_scheme(m_scheme);
}

std::optional<uint16_t> Url::port_or_default() const
{
    return m_port ? m_port : default_port_for_scheme(m_scheme);
}

} // namespace casement
