#include "context/local_asset_handler.h"

#include "context/content_type.h"

#include <array>

namespace casement {

namespace {

    std::optional<uint8_t> hex_value(char c)
    {
        if (c >= '0' && c <= '9')
            return static_cast<uint8_t>(c - '0');
        if (c >= 'a' && c <= 'f')
            return static_cast<uint8_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<uint8_t>(c - 'A' + 10);
        return std::nullopt;
    }

    // A "%" not followed by two hex digits stays as it is.
    std::string percent_decode(std::string_view text)
    {
        std::string decoded;
        decoded.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                auto high = hex_value(text[i + 1]);
                auto low = hex_value(text[i + 2]);
                if (high && low) {
                    decoded.push_back(static_cast<char>(*high << 4 | *low));
                    i += 2;
                    continue;
                }
            }
            decoded.push_back(text[i]);
        }
        return decoded;
    }

    // Length of the well-formed UTF-8 sequence at the start of `bytes`, or, when
    // it is ill-formed, minus the length of its longest valid prefix (at least
    // one byte), which is what one replacement character stands for.
    int utf8_sequence_length(std::string_view bytes)
    {
        auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
        uint8_t lead = byte(0);
        if (lead < 0x80)
            return 1;
        int length;
        uint8_t second_min = 0x80, second_max = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                second_min = 0xA0;
            if (lead == 0xED)
                second_max = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                second_min = 0x90;
            if (lead == 0xF4)
                second_max = 0x8F;
        } else {
            return -1;
        }
        for (int i = 1; i < length; ++i) {
            if (static_cast<size_t>(i) >= bytes.size())
                return -i;
            uint8_t low = i == 1 ? second_min : 0x80;
            uint8_t high = i == 1 ? second_max : 0xBF;
            if (byte(i) < low || byte(i) > high)
                return -i;
        }
        return length;
    }

    // Reads bytes as UTF-8, replacing each ill-formed sequence with U+FFFD.
    std::string to_valid_utf8(std::string_view bytes)
    {
        static constexpr std::string_view replacement = "\xEF\xBF\xBD";
        std::string text;
        text.reserve(bytes.size());
        while (!bytes.empty()) {
            int length = utf8_sequence_length(bytes);
            if (length > 0) {
                text.append(bytes.substr(0, static_cast<size_t>(length)));
                bytes.remove_prefix(static_cast<size_t>(length));
            } else {
                text.append(replacement);
                bytes.remove_prefix(static_cast<size_t>(-length));
            }
        }
        return text;
    }

} // namespace

std::optional<std::string_view> LocalAssetResponse::header(std::string_view name) const
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (auto const& [key, value] : headers) {
        if (key.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i)
            same = lower(key[i]) == lower(name[i]);
        if (same)
            return value;
    }
    return std::nullopt;
}

std::string local_asset_path(std::string_view address)
{
    address = address.substr(0, address.find_first_of("?#"));
    std::string_view path;
    if (address.starts_with(local_origin_canonical_prefix))
        path = address.substr(local_origin_canonical_prefix.size());
    if (path.ends_with('/'))
        path.remove_suffix(1);
    auto decoded = to_valid_utf8(percent_decode(path));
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
        auto text = to_valid_utf8(std::string_view(reinterpret_cast<char const*>(bytes->data()), bytes->size()));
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
