#include "context/app_context.h"

namespace casement {

ErrorOr<AppContext> AppContext::create(BuildValues const& values, std::unique_ptr<AssetStore> assets)
{
    auto config = TRY(make_app_config(values));
    auto package = TRY(PackageMeta::create(config.display_name.value_or(""), config.version_text.value_or("")));
    auto grants = TRY(GrantTable::resolve_compiled_in(values.origins.development, values.origins.production));
    return AppContext {
        .config = std::move(config),
        .package = std::move(package),
        .default_window_icon = casement::default_window_icon(),
        .grants = std::move(grants),
        .assets = std::move(assets),
    };
}

} // namespace casement
