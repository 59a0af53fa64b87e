#include "context/app_context.h"
#include "context/page_api_scripts.h"

namespace casement {

ErrorOr<AppContext> AppContext::create(BuildValues const& values, std::unique_ptr<AssetStore> assets)
{
    auto config = TRY(make_app_config(values));
    auto package = TRY(PackageMeta::create(config.display_name.value_or(""), config.version_text.value_or("")));
    auto grants = TRY(GrantTable::resolve_compiled_in(values.origins.development, values.origins.production));
    std::vector<std::string> page_api_scripts;
    if (config.expose_page_api)
        page_api_scripts = TRY(build_page_api_scripts());
    return AppContext {
        .config = std::move(config),
        .package = std::move(package),
        .default_window_icon = casement::default_window_icon(),
        .grants = std::move(grants),
        .assets = std::move(assets),
        .page_api_scripts = std::move(page_api_scripts),
    };
}

} // namespace casement
