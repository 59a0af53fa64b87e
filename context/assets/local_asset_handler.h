#pragma once

// Answers the requests that a web view makes to the program's local origin
// by serving the embedded assets. Each web view has its own handler, which
// carries that web view's origin for the cross-origin header.

#include "context/assets/asset_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace casement {

// The local origin as the shell sees every request to it, whatever address
// the page used; the handler reads only what follows it.
inline constexpr std::string_view kLocalOriginCanonicalPrefix = "casement://localhost";

struct LocalAssetResponse {
    uint16_t status { 200 };
    std::vector<std::pair<std::string, std::string>> headers; // in the order they are sent
    std::vector<uint8_t> body;

    // The first header of that name, ignoring ASCII case.
    std::optional<std::string_view> header(std::string_view name) const;
};

// The asset path that a request address asks for: query and fragment cut
// off, the canonical origin removed (a foreign address gives no path), one
// trailing "/" removed, percent-decoded, and finally "index.html" for an
// empty path or the path without its leading "/".
std::string local_asset_path(std::string_view address);

class LocalAssetHandler {
public:
    // `store` must outlive the handler. `web_view_origin` is the origin the
    // web view was created with (scheme, host and any non-default port).
    LocalAssetHandler(
        AssetStore const& store, std::string web_view_origin, std::vector<std::pair<std::string, std::string>> extra_headers = {});

    // Looks up the path, then the path + ".html", then the path +
    // "/index.html", then "index.html"; the first hit is served with status
    // 200. When all four miss the answer is a 500 with a plain-text message.
    LocalAssetResponse handle(std::string_view address) const;

private:
    AssetStore const& m_store;
    std::string m_web_view_origin;
    std::vector<std::pair<std::string, std::string>> m_extra_headers;
};

} // namespace casement
