#pragma once

// Configures the application shell before it is built: the modules a program
// adds and its setup step. Creating a builder draws the per-run invocation key.

#include "shell/app.h"

namespace casement {

class AppBuilder {
public:
    static ErrorOr<AppBuilder> create_default(InvocationKey::RandomSource const&);

    AppBuilder& register_module(std::shared_ptr<Module>);
    AppBuilder& setup(SetupStep);

    // Creates the event loop on this thread and the application around it.
    ErrorOr<std::unique_ptr<App>> build(AppContext) &&;

private:
    explicit AppBuilder(InvocationKey key)
        : m_invocation_key(std::move(key))
    {
    }

    InvocationKey m_invocation_key;
    std::vector<std::shared_ptr<Module>> m_modules;
    SetupStep m_setup;
};

} // namespace casement
