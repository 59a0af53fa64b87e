#pragma once

// The one list of the command modules every page bridge of the program
// serves, in their fixed order: the order in which the bridge looks them up
// and in which their page scripts are installed. The shell registers this
// list; the command catalogue test holds it against the permission
// catalogue, so a module added here without its commands in the catalogue
// (or the other way round) fails that test.

#include "bridge/channel/channel_data_queue.h"
#include "bridge/dispatch/module.h"
#include "bridge/modules/event/listener_table.h"
#include "bridge/modules/path/path_module.h"
#include "bridge/modules/window/window_changes.h"
#include "bridge/resources/resource_table.h"
#include "context/app_context.h"
#include "platform/launcher.h"
#include "platform/platform.h"

#include <memory>
#include <vector>

namespace casement {

// What the built-in modules are made of. The shell passes the platform's
// services; tests pass fakes.
struct BuiltinModuleServices {
    platform::Backend& backend; // outlives the modules
    AppContext const& context;
    PathModuleEnvironment path;
    WindowChangeServices windows;
    std::shared_ptr<EventListeners> events;
    std::shared_ptr<ResourceTable> resources;
    std::shared_ptr<ChannelDataQueue> parked_payloads;
    // Null: every open and reveal that passes its checks is answered as
    // unsupported.
    std::shared_ptr<platform::Launcher> launcher;
};

// path, event, window, webview, app, resources, image, menu, channel, opener.
std::vector<std::shared_ptr<Module>> builtin_modules(BuiltinModuleServices const&);

} // namespace casement
