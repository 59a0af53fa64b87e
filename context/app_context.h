#pragma once

// Everything compiled into the program as data, built once at start and
// read-only afterwards.

#include "context/app_config.h"
#include "context/assets/asset_store.h"
#include "context/assets/default_icon.h"
#include "context/grants/grant_table.h"
#include "context/package_meta.h"

#include <memory>
#include <string>
#include <vector>

namespace casement {

struct AppContext {
    AppConfig config;
    PackageMeta package;
    Icon default_window_icon;
    // Moved into the page bridge, which keeps it behind its lock.
    GrantTable grants;
    std::unique_ptr<AssetStore> assets;
    BridgePattern bridge_pattern { BridgePattern::Brownfield };
    // The global page API scripts, present when the configuration exposes
    // the page API; installed in every page after the module scripts.
    std::vector<std::string> page_api_scripts;

    // Builds the context from a build's compiled-in values, taking over the
    // embedded asset store. Fails only when a compiled-in value is malformed
    // (an address, version or grant that does not parse), which ends the start.
    static ErrorOr<AppContext> create(BuildValues const&, std::unique_ptr<AssetStore>);
};

} // namespace casement
