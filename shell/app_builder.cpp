#include "shell/app_builder.h"

namespace casement {

ErrorOr<AppBuilder> AppBuilder::create_default(InvocationKey::RandomSource const& random_source)
{
    return AppBuilder(TRY(InvocationKey::generate(random_source)));
}

AppBuilder& AppBuilder::register_module(std::shared_ptr<Module> module)
{
    m_modules.push_back(std::move(module));
    return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step)
{
    m_setup = std::move(step);
    return *this;
}

ErrorOr<std::unique_ptr<App>> AppBuilder::build(AppContext context) &&
{
    auto backend = TRY(platform::Backend::create());
    return App::create(std::move(backend), std::move(context), std::move(m_invocation_key), std::move(m_modules), std::move(m_setup));
}

} // namespace casement
