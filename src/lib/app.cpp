#include "src/lib/app.h"
#include "src/lib/window_creation.h"

namespace casement {

App::App(std::unique_ptr<platform::Backend> backend, AppContext context, InvocationKey key, std::vector<std::unique_ptr<Module>> modules, SetupStep setup)
    : m_backend(std::move(backend))
    , m_context(std::move(context))
    , m_invocation_key(std::move(key))
    , m_modules(std::move(modules))
    , m_setup(std::move(setup))
{
}

ErrorOr<void> App::run()
{
    return m_backend->run([this] { return on_ready(); });
}

ErrorOr<void> App::on_ready()
{
    for (auto const& window : m_context.config.windows) {
        if (window.create)
            TRY(create_configured_window(*m_backend, m_context.config, window, platform::RgbaImage {}, {}, nullptr));
    }
    if (m_setup)
        TRY(m_setup(*this));
    return {};
}

} // namespace casement
