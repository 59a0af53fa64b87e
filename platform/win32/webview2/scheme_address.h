#pragma once

// WebView2 serves the shell's schemes as http://<scheme>.localhost (https
// for a web view made with its secure-scheme option). These turn such an
// address into the scheme's own form, which the shell's handlers read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::platform {

struct SchemeAddress {
    std::string scheme;
    // "<scheme>://localhost" followed by the rest of the address.
    std::string canonical_uri;
    // The path, percent-encoded as the page sent it, without query or fragment.
    std::string path;
};

// The address's scheme and forms, if it is one of `schemes` served as an
// http(s) localhost host; nothing for any other address (another host, a
// port, user info, the other http scheme).
std::optional<SchemeAddress> scheme_address(std::string_view address, std::vector<std::string> const& schemes, bool https);

// The engine's request filter for `scheme`: every address under its host.
std::string scheme_filter(std::string_view scheme, bool https);

} // namespace casement::platform
