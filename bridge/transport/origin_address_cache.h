#pragma once

// Remembers the last "Origin" header value that parsed and its address. A
// page sends the same value with every call, and reading a URL is the
// costliest step of decoding a call. Safe to use from any thread.

#include "base/error.h"
#include "base/url.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace casement {

class OriginAddressCache {
public:
    ErrorOr<Url> parse(std::string_view origin_text);

private:
    std::mutex m_mutex;
    std::string m_text;
    std::optional<Url> m_address;
};

} // namespace casement
