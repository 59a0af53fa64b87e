#include "platform/win32/webview2/scheme_address.h"

namespace casement::platform {

namespace {

std::string host_prefix(std::string_view scheme, bool https)
{
    return std::string(https ? "https://" : "http://") + std::string(scheme) + ".localhost";
}

} // namespace

std::optional<SchemeAddress> scheme_address(std::string_view address, std::vector<std::string> const& schemes, bool https)
{
    for (auto const& scheme : schemes) {
        auto prefix = host_prefix(scheme, https);
        if (address.size() < prefix.size() || address.substr(0, prefix.size()) != prefix)
            continue;
        auto rest = address.substr(prefix.size());
        // The host must end here: "ipc.localhost.example" or a port is not ours.
        if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#')
            continue;
        auto path = rest.substr(0, rest.find_first_of("?#"));
        return SchemeAddress {
            .scheme = scheme,
            .canonical_uri = scheme + "://localhost" + std::string(rest),
            .path = path.empty() ? std::string("/") : std::string(path),
        };
    }
    return std::nullopt;
}

std::string scheme_filter(std::string_view scheme, bool https)
{
    return host_prefix(scheme, https) + "/*";
}

} // namespace casement::platform
