#pragma once

// Everything compiled into the program as data, built once at start and
// read-only afterwards.

#include "context/app_config.h"
#include "context/package_meta.h"

namespace casement {

struct AppContext {
    AppConfig config;
    PackageMeta package;
    BridgePattern bridge_pattern { BridgePattern::Brownfield };

    // Builds the context from a build's compiled-in values. Fails only when a
    // compiled-in value is malformed (an address or version that does not
    // parse), which ends the start.
    static ErrorOr<AppContext> create(BuildValues const&);
};

} // namespace casement
