#pragma once

// The application shell: the built application that owns the context, the
// registered modules and the platform backend, and runs the event loop.

#include "bridge/invocation_key.h"
#include "bridge/module.h"
#include "context/app_context.h"
#include "platform/platform.h"

#include <functional>
#include <memory>
#include <vector>

namespace casement {

class App;

using SetupStep = std::function<ErrorOr<void>(App&)>;

class App {
public:
    App(std::unique_ptr<platform::Backend>, AppContext, InvocationKey, std::vector<std::unique_ptr<Module>>, SetupStep);

    // Runs the event loop until the last window is destroyed. Fails when a
    // configured window cannot be created or the setup step fails.
    ErrorOr<void> run();

    AppContext const& context() const { return m_context; }
    platform::Backend& backend() { return *m_backend; }
    std::vector<std::unique_ptr<Module>> const& modules() const { return m_modules; }

private:
    ErrorOr<void> on_ready();

    std::unique_ptr<platform::Backend> m_backend;
    AppContext const m_context;
    InvocationKey const m_invocation_key;
    std::vector<std::unique_ptr<Module>> m_modules;
    SetupStep m_setup;
};

} // namespace casement
