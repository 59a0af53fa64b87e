#include "bridge/modules/builtin_modules.h"
#include "bridge/modules/app/app_module.h"
#include "bridge/modules/channel/channel_module.h"
#include "bridge/modules/event/event_module.h"
#include "bridge/modules/image/image_module.h"
#include "bridge/modules/menu/default_menu.h"
#include "bridge/modules/menu/menu_module.h"
#include "bridge/modules/opener/opener_module.h"
#include "bridge/modules/resources/resources_module.h"
#include "bridge/modules/web_view/web_view_module.h"
#include "bridge/modules/window/window_module.h"

namespace casement {

std::vector<std::shared_ptr<Module>> builtin_modules(BuiltinModuleServices const& services)
{
    auto& backend = services.backend;
    return {
        std::make_shared<PathModule>(services.path),
        std::make_shared<EventModule>(services.events),
        std::make_shared<WindowModule>(backend, services.windows),
        std::make_shared<WebViewModule>(backend, services.windows),
        std::make_shared<AppModule>(services.context),
        std::make_shared<ResourcesModule>(services.resources),
        std::make_shared<ImageModule>(services.resources),
        std::make_shared<MenuModule>(services.resources, services.parked_payloads, backend.menus(), about_app_metadata(services.context)),
        std::make_shared<ChannelModule>(services.parked_payloads),
        // Outward link clicks go to the default handler on every page.
        std::make_shared<OpenerModule>(/* link_click_script */ true, services.launcher),
    };
}

} // namespace casement
