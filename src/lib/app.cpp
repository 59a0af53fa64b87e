/*
 * Assembles the application and drives it from start to shutdown. create builds the parts that can
 * fail, registers the modules on the bridge and moves everything into the App; run then hands
 * control to the backend, which calls back into on_ready to open the configured windows and run
 * the setup step. The bridge is shared with the web view client, through which page requests reach
 * it.
 */
#include "src/lib/app.h"
#include "bridge/modules/app_module.h"
#include "bridge/modules/channel_module.h"
#include "bridge/modules/window_module.h"
#include "bridge/scripts/startup_script_parts.h"
#include "src/lib/window_creation.h"

namespace casement {

ErrorOr<std::unique_ptr<App>> App::create(std::unique_ptr<platform::Backend> backend, AppContext context, InvocationKey key,
    std::vector<std::shared_ptr<Module>> program_modules, SetupStep setup)
{
    auto origins = TRY(OriginClassifier::create(kLocalOriginCustomScheme));
    // The key's text is taken here because the key itself moves into the bridge below.
    auto scripts = TRY(StartupScriptBuilder::create(key.text_for_page_script(),
        StartupScriptSettings { .os_name = std::string(kLinuxOsName), .lock_prototypes = context.config.security.lock_prototypes }));
    auto grants = std::make_shared<GrantTableGuard>(std::move(context.grants));
    auto bridge = std::make_shared<PageBridge>(std::move(grants), std::move(key), std::move(origins));

    // Built-in modules first, in their fixed order, then the program's own.
    bridge->register_module(std::make_shared<WindowModule>(*backend));
    bridge->register_module(std::make_shared<WebviewModule>(*backend));
    // Has to come before the return statement, which moves the context away.
    bridge->register_module(std::make_shared<AppModule>(context));
    bridge->register_module(std::make_shared<ChannelModule>(bridge->parked_payloads()));
    for (auto& module : program_modules)
        bridge->register_module(std::move(module));

    return std::unique_ptr<App>(new App(std::move(backend), std::move(context), std::move(bridge), std::move(scripts), std::move(setup)));
}

App::App(std::unique_ptr<platform::Backend> backend, AppContext context, std::shared_ptr<PageBridge> bridge, StartupScriptBuilder scripts,
    SetupStep setup)
    : m_backend(std::move(backend))
    , m_context(std::move(context))
    , m_bridge(std::move(bridge))
    , m_scripts(std::move(scripts))
    , m_setup(std::move(setup))
{
    // Built from the members, not the parameters, which are moved from by now. The client is given
    // references to the App's own backend and assets.
    m_client = std::make_unique<ShellWebViewClient>(*m_backend, m_bridge, *m_context.assets);
}

// The destructor body runs before any member is destroyed, so the backend and the client still
// exist while the bridge shuts down.
App::~App()
{
    // Workers may still hold answers for the page; let them finish first.
    m_bridge->shutdown();
}

ErrorOr<void> App::run()
{
    // The callback captures this, so the App must stay alive while the backend may still call it.
    return m_backend->run([this] { return on_ready(); });
}

ErrorOr<void> App::on_ready()
{
    // Windows are created in configuration order, and the first failure ends the loop: later
    // windows, asset preparation and the setup step are then skipped. An entry with create unset
    // is passed over without building its scripts.
    for (auto const& window : m_context.config.windows) {
        if (!window.create)
            continue;
        // Window and web view get the same label, matching the caller that
        // ShellWebViewClient::caller_for describes.
        auto scripts = TRY(m_scripts.build_for_webview(WebviewScriptSettings {
            .window_label = window.label, .webview_label = window.label, .use_https_scheme = window.use_https_scheme, .own_scripts = {} }));
        std::vector<std::string> texts;
        for (auto& script : scripts)
            texts.push_back(std::move(script.text));
        auto const& icon = m_context.default_window_icon;
        TRY(create_configured_window(*m_backend, m_context.config, window, platform::RgbaImage { icon.width, icon.height, icon.rgba },
            std::move(texts), m_client.get()));
    }
    m_context.assets->prepare();
    // The setup step is optional. It runs after the windows have been created, so it can reach
    // them through the App, and its error becomes the result of on_ready.
    if (m_setup)
        TRY(m_setup(*this));
    return {};
}

} // namespace casement
