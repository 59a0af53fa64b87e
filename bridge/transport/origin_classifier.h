#pragma once

// Decides whether a page call comes from the program's own (local) origin or
// from a remote page. A requesting address is local when
//   - it has the scheme, host and port of the application's base address
//     (the front end's address when it is given as one, else the local
//     origin), or
//   - the web view maps custom schemes onto http (the local origin is
//     "http://casement.localhost") and it is http(s) on the local origin's
//     host, or on "<scheme>.localhost" for a custom scheme registered for
//     all web views.
// Where the web view serves custom schemes under their own names, the local
// origin is "casement://localhost" alone: "*.localhost" there is the loopback
// interface, where any program may listen.
// Everything else is remote, together with its address.

#include "base/error.h"
#include "base/url.h"
#include "context/grants/origin_class.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

// The local origin where the web view serves custom schemes under their own
// names (this Linux edition) and where it maps them onto http (Windows).
inline constexpr std::string_view kLocalOriginCustomScheme = "casement://localhost";
inline constexpr std::string_view kLocalOriginHttp = "http://casement.localhost";

class OriginClassifier {
public:
    // `frontend_address` is the configured front end when it is an address
    // rather than a folder; `all_web_view_schemes` names the custom schemes
    // registered for every web view (none in this program).
    static ErrorOr<OriginClassifier> create(std::string_view local_origin, std::optional<Url> frontend_address = std::nullopt,
        std::vector<std::string> all_web_view_schemes = {});

    // A remote class carries a copy of the address.
    OriginClass classify(Url const& requesting_address) const;
    bool is_local(Url const& requesting_address) const;

private:
    OriginClassifier() = default;

    // The host of the local scheme when it is reached over http(s).
    std::string m_local_http_host;
    // The application's base address, taken apart once.
    std::string m_base_scheme;
    std::string m_base_host;
    std::optional<uint16_t> m_base_port;
    std::vector<std::string> m_all_web_view_hosts;
};

} // namespace casement
