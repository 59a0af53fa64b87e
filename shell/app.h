#pragma once

// The application shell: the built application that owns the context, the
// page bridge with its modules, and the platform backend, and runs the
// event loop.

#include "bridge/transport/invocation_key.h"
#include "bridge/modules/event/listener_table.h"
#include "bridge/dispatch/module.h"
#include "bridge/dispatch/page_bridge.h"
#include "bridge/scripts/startup_scripts.h"
#include "context/app_context.h"
#include "platform/platform.h"
#include "shell/shell_web_view_client.h"

#include <functional>
#include <memory>
#include <vector>

namespace casement {

class App;

using SetupStep = std::function<ErrorOr<void>(App&)>;

class App {
public:
    // Registers the built-in modules, then the program's own, with the bridge.
    static ErrorOr<std::unique_ptr<App>> create(
        std::unique_ptr<platform::Backend>, AppContext, InvocationKey, std::vector<std::shared_ptr<Module>> program_modules, SetupStep);
    ~App();

    // Runs the event loop until the last window is destroyed. Fails when a
    // configured window cannot be created or the setup step fails.
    ErrorOr<void> run();

    AppContext const& context() const { return m_context; }
    platform::Backend& backend() { return *m_backend; }
    PageBridge& bridge() { return *m_bridge; }

    // Opens a window with its web view and tells the pages about it.
    ErrorOr<void> open_window(WindowConfig const&);

private:
    App(std::unique_ptr<platform::Backend>, AppContext, std::shared_ptr<PageBridge>, std::shared_ptr<EventListeners>,
        std::shared_ptr<ResourceTable>, StartupScriptBuilder, SetupStep);
    ErrorOr<void> on_ready();

    std::unique_ptr<platform::Backend> m_backend;
    AppContext const m_context;
    std::shared_ptr<PageBridge> m_bridge;
    std::shared_ptr<EventListeners> m_events;
    StartupScriptBuilder m_scripts;
    std::unique_ptr<ShellWebViewClient> m_client;
    SetupStep m_setup;
};

} // namespace casement
