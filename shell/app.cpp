#include "shell/app.h"
#include "bridge/modules/builtin_modules.h"
#include "bridge/modules/event/event_module.h"
#include "bridge/modules/event/shell_event.h"
#include "bridge/scripts/module_page_scripts.h"
#include "bridge/scripts/startup_script_parts.h"
#include "platform/known_folders.h"
#include "platform/launcher.h"
#include "shell/window_creation.h"

namespace casement {

ErrorOr<std::unique_ptr<App>> App::create(std::unique_ptr<platform::Backend> backend, AppContext context, InvocationKey key,
    std::vector<std::shared_ptr<Module>> program_modules, SetupStep setup)
{
    auto host = platform::host_facts();
    bool custom_schemes = host.scheme_form == platform::HostFacts::SchemeForm::Custom;
    auto origins = TRY(OriginClassifier::create(custom_schemes ? kLocalOriginCustomScheme : kLocalOriginHttp));
    auto scripts = TRY(StartupScriptBuilder::create(key.text_for_page_script(),
        StartupScriptSettings { .os_name = std::string(host.os_name),
            .lock_prototypes = context.config.security.lock_prototypes,
            .call_replies = host.call_replies,
            .posted_messages_keyed = !host.engine_names_message_senders }));
    auto grants = std::make_shared<GrantTableGuard>(std::move(context.grants));
    auto bridge = std::make_shared<PageBridge>(std::move(grants), std::move(key), std::move(origins));
    auto events = std::make_shared<EventListeners>();
    auto resources = std::make_shared<ResourceTable>();
    // New windows are opened by the App, which exists only once the modules
    // are registered.
    auto window_opener = std::make_shared<std::function<ErrorOr<void>(WindowConfig const&)>>();
    WindowChangeServices window_services {
        .resources = resources,
        .open_window = [window_opener](WindowConfig const& config) -> ErrorOr<void> {
            if (!*window_opener)
                return Error::platform_failure("windows cannot be opened yet");
            return (*window_opener)(config);
        },
        .page = context.config.windows.empty() ? Url {} : context.config.windows.front().url,
    };

    // The built-in modules in their fixed order, then the program's own.
    auto modules = builtin_modules(BuiltinModuleServices {
        .backend = *backend,
        .context = context,
        .path = PathModuleEnvironment {
            .flavor = host_path_flavor(),
            .app_id = context.config.app_id,
            .known_folder = platform::known_folder,
            .resource_folder = platform::executable_folder(),
        },
        .windows = window_services,
        .events = events,
        .resources = resources,
        .parked_payloads = bridge->parked_payloads(),
        .launcher = platform::make_launcher(),
    });
    modules.insert(modules.end(), program_modules.begin(), program_modules.end());
    for (auto const& module : modules)
        bridge->register_module(module);

    // Page scripts: the modules' own, in registration order, then those of
    // the path and event modules, the drag regions' and the page API.
    for (auto const& module : modules) {
        if (auto script = module->page_script())
            scripts.add_module_script(*script);
    }
    scripts.add_module_script(TRY(build_path_module_script(host.path_separator, host.path_delimiter)));
    scripts.add_module_script(event_module_page_script());
    scripts.add_module_script(TRY(build_drag_region_script(host.os_name)));
    for (auto const& script : context.page_api_scripts)
        scripts.add_page_api_script(script);

    auto app = std::unique_ptr<App>(new App(
        std::move(backend), std::move(context), std::move(bridge), std::move(events), resources, std::move(scripts), std::move(setup)));
    *window_opener = [app = app.get()](WindowConfig const& config) { return app->open_window(config); };
    return app;
}

App::App(std::unique_ptr<platform::Backend> backend, AppContext context, std::shared_ptr<PageBridge> bridge,
    std::shared_ptr<EventListeners> events, std::shared_ptr<ResourceTable> resources, StartupScriptBuilder scripts, SetupStep setup)
    : m_backend(std::move(backend))
    , m_context(std::move(context))
    , m_bridge(std::move(bridge))
    , m_events(std::move(events))
    , m_scripts(std::move(scripts))
    , m_setup(std::move(setup))
{
    m_client = std::make_unique<ShellWebViewClient>(
        *m_backend, m_bridge, m_events, std::move(resources), *m_context.assets, m_context.package.name);
}

App::~App()
{
    // Workers may still hold answers for the page; let them finish first.
    m_bridge->shutdown();
}

ErrorOr<void> App::run()
{
    return m_backend->run([this] { return on_ready(); });
}

ErrorOr<void> App::open_window(WindowConfig const& window)
{
    auto scripts = TRY(m_scripts.build_for_web_view(WebViewScriptSettings {
        .window_label = window.label, .web_view_label = window.label, .use_https_scheme = window.use_https_scheme, .own_scripts = {} }));
    std::vector<std::string> texts;
    for (auto& script : scripts)
        texts.push_back(std::move(script.text));
    auto const& icon = m_context.default_window_icon;
    TRY(create_configured_window(*m_backend, m_context.config, window, platform::RgbaImage { icon.width, icon.height, icon.rgba },
        std::move(texts), m_client.get(), m_scripts.relay_key()));
    m_events->emit_shell_event(shell_event::kWindowCreated, { { "label", window.label } }, ShellEventRule::All, window.label);
    m_events->emit_shell_event(shell_event::kWebViewCreated, { { "label", window.label } }, ShellEventRule::All, window.label);
    return {};
}

ErrorOr<void> App::on_ready()
{
    for (auto const& window : m_context.config.windows) {
        if (window.create)
            TRY(open_window(window));
    }
    m_context.assets->prepare();
    if (m_setup)
        TRY(m_setup(*this));
    return {};
}

} // namespace casement
