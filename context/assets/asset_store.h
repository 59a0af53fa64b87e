#pragma once

// The store of front-end files compiled into the program. Each file is kept
// Brotli-compressed and is decompressed afresh on every lookup; nothing is
// cached.

#include "base/error.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace casement {

// One compiled-in file: its key (see asset_key_from_path) and its
// Brotli-compressed bytes.
struct EmbeddedAsset {
    std::string_view key;
    std::span<uint8_t const> compressed;
};

// A hash for a content security policy, e.g. "'sha256-…'".
struct ContentPolicyHash {
    enum class Kind { Script, Style };
    Kind kind;
    std::string_view value;
};

class AssetStore {
public:
    virtual ~AssetStore() = default;

    // Called once when the application starts.
    virtual void prepare() = 0;

    // The decompressed bytes of the asset at `key` (normalised with
    // asset_key_from_path), or nothing when there is no such asset or its
    // bytes do not decompress. The buffer belongs to the caller.
    virtual std::optional<std::vector<uint8_t>> get(std::string_view key) const = 0;

    // Every asset with its compressed bytes, ordered by key.
    virtual std::span<EmbeddedAsset const> assets() const = 0;

    // The content-policy hashes that apply to the page at `page_key`.
    virtual std::span<ContentPolicyHash const> content_policy_hashes(std::string_view page_key) const = 0;
};

// An asset store over a compiled-in table. It carries no content-policy
// hashes.
class EmbeddedAssetStore final : public AssetStore {
public:
    // `table` must outlive the store; compiled-in tables do. Fails when a key
    // does not start with "/" or the keys are not strictly increasing in
    // byte order, since lookups rely on that order.
    static ErrorOr<EmbeddedAssetStore> create(std::span<EmbeddedAsset const> table);

    void prepare() override { }
    std::optional<std::vector<uint8_t>> get(std::string_view key) const override;
    std::span<EmbeddedAsset const> assets() const override { return m_table; }
    std::span<ContentPolicyHash const> content_policy_hashes(std::string_view) const override { return {}; }

private:
    explicit EmbeddedAssetStore(std::span<EmbeddedAsset const> table)
        : m_table(table)
    {
    }

    std::span<EmbeddedAsset const> m_table;
};

// The table of the front-end folder as it was when the program was built,
// ordered by key. Defined by a source file generated at build time.
std::span<EmbeddedAsset const> bundled_assets();

} // namespace casement
