#include "context/assets/local_asset_handler.h"

#include "base/ascii.h"
#include "base/percent_encoding.h"
#include "base/utf8.h"
#include "context/assets/content_type.h"

#include <array>

namespace casement {

std::optional<std::string_view> LocalAssetResponse::header(std::string_view name) const
{
    for (auto const& [key, value] : headers) {
        if (equals_ignoring_ascii_case(key, name))
            return value;
    }
    return std::nullopt;
}

std::string local_asset_path(std::string_view address)
{
    address = address.substr(0, address.find_first_of("?#"));
    std::string_view path;
    if (address.starts_with(kLocalOriginCanonicalPrefix))
        path = address.substr(kLocalOriginCanonicalPrefix.size());
    if (path.ends_with('/'))
        path.remove_suffix(1);
    auto decoded = utf8_lossy(percent_decode(path));
    if (decoded.empty())
        return "index.html";
    if (decoded.front() == '/')
        decoded.erase(0, 1);
    return decoded;
}

LocalAssetHandler::LocalAssetHandler(
    AssetStore const& store, std::string web_view_origin, std::vector<std::pair<std::string, std::string>> extra_headers)
    : m_store(store)
    , m_web_view_origin(std::move(web_view_origin))
    , m_extra_headers(std::move(extra_headers))
{
}

LocalAssetResponse LocalAssetHandler::handle(std::string_view address) const
{
    auto path = local_asset_path(address);

    std::array<std::string, 4> candidates { path, path + ".html", path + "/index.html", "index.html" };
    std::optional<std::vector<uint8_t>> bytes;
    std::string_view hit;
    for (auto const& candidate : candidates) {
        bytes = m_store.get(candidate);
        if (bytes) {
            hit = candidate;
            break;
        }
    }

    LocalAssetResponse response;
    if (!bytes) {
        static constexpr std::string_view not_found = "asset not found: ";
        response.status = 500;
        response.headers = { { "Content-Type", "text/plain" }, { "Access-Control-Allow-Origin", m_web_view_origin } };
        response.body.assign(not_found.begin(), not_found.end());
        response.body.insert(response.body.end(), path.begin(), path.end());
        return response;
    }

    if (hit.ends_with(".html")) {
        // Pages go out as text, so a stray invalid byte becomes U+FFFD.
        auto text = utf8_lossy(std::string_view(reinterpret_cast<char const*>(bytes->data()), bytes->size()));
        bytes->assign(text.begin(), text.end());
    }

    auto content_type = content_type_for(*bytes, path);
    response.status = 200;
    response.headers = m_extra_headers;
    response.headers.emplace_back("Access-Control-Allow-Origin", m_web_view_origin);
    response.headers.emplace_back("Content-Type", std::string(content_type));
    response.body = std::move(*bytes);
    return response;
}

} // namespace casement
