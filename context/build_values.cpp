// The values one build of the program is made with. This file is compiled
// once per executable, with the deployment origins (and, for a test build,
// the version text; for a build with its own front end, the function of its
// asset table) given by the build system.

#include "context/app_config.h"

#ifndef QUILLET_DEV_ORIGIN
#    error "QUILLET_DEV_ORIGIN must be defined by the build"
#endif
#ifndef QUILLET_PROD_ORIGIN
#    error "QUILLET_PROD_ORIGIN must be defined by the build"
#endif
#ifndef QUILLET_VERSION_TEXT
#    define QUILLET_VERSION_TEXT "1.0.0"
#endif

namespace casement {

#ifdef QUILLET_FRONTEND_ASSETS
// The table of this build's own front-end folder, generated beside this file.
std::span<EmbeddedAsset const> QUILLET_FRONTEND_ASSETS();
#endif

BuildValues const& build_values()
{
    static BuildValues const values {
        .display_name = "Quillet Dev",
        .version_text = QUILLET_VERSION_TEXT,
        .app_id = "com.norvane.quillet.desktop.dev",
        .origins = { .development = QUILLET_DEV_ORIGIN, .production = QUILLET_PROD_ORIGIN },
#ifdef QUILLET_FRONTEND_ASSETS
        .front_end = &QUILLET_FRONTEND_ASSETS,
#endif
    };
    return values;
}

} // namespace casement
