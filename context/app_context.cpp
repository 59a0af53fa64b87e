#include "context/app_context.h"

namespace casement {

ErrorOr<AppContext> AppContext::create(BuildValues const& values)
{
    auto config = TRY(make_app_config(values));
    auto package = TRY(PackageMeta::create(config.display_name.value_or(""), config.version_text.value_or("")));
    return AppContext {
        .config = std::move(config),
        .package = std::move(package),
    };
}

} // namespace casement
