#include "context/assets/asset_store.h"

#include "context/assets/asset_key.h"
#include "context/assets/brotli_decompress.h"

#include <algorithm>

namespace casement {

ErrorOr<EmbeddedAssetStore> EmbeddedAssetStore::create(std::span<EmbeddedAsset const> table)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i].key.starts_with('/'))
            return Error::invalid_input("asset key does not start with \"/\"");
        if (i > 0 && !(table[i - 1].key < table[i].key))
            return Error::invalid_input("asset keys are not strictly increasing");
    }
    return EmbeddedAssetStore(table);
}

std::optional<std::vector<uint8_t>> EmbeddedAssetStore::get(std::string_view key) const
{
    auto normalised = asset_key_from_path(key);
    auto found = std::lower_bound(m_table.begin(), m_table.end(), std::string_view(normalised),
        [](EmbeddedAsset const& asset, std::string_view wanted) { return asset.key < wanted; });
    if (found == m_table.end() || found->key != normalised)
        return std::nullopt;
    return brotli_decompress(found->compressed);
}

} // namespace casement
