/*
 * Gathers what a web view needs before its native window exists: profile folder, engine arguments,
 * startup scripts and routed schemes. create_configured_window fills one setup from the helpers
 * here and passes it to the backend, whose result it returns unchanged. The helpers keep no state
 * and depend on their arguments, apart from the path separator, which comes from the platform.
 */
#include "shell/window_creation.h"

namespace casement {

std::string browser_arguments_for(WindowConfig const& config)
{
    // An entry with its own arguments gets exactly those: neither the defaults nor its proxy_url
    // is added.
    if (config.additional_browser_args)
        return *config.additional_browser_args;
    std::string arguments = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required";
    if (config.proxy_url) {
        auto const& proxy = *config.proxy_url;
        arguments += proxy.scheme() == "socks5" ? " --proxy-server=socks5://" : " --proxy-server=http://";
        arguments += proxy.hostname();
        if (auto port = proxy.port_or_default())
            arguments += ":" + std::to_string(*port);
    }
    return arguments;
}

std::optional<std::string> data_folder_for(
    WindowConfig const& config, std::string const& app_id, std::optional<std::string> const& user_data_folder)
{
    // The entry's own folder is used as it stands, without the application identifier.
    if (config.data_directory)
        return config.data_directory;
    if (!user_data_folder)
        return std::nullopt;
    return *user_data_folder + std::string(platform::host_facts().path_separator) + app_id;
}

std::vector<std::string> shell_schemes()
{
    return { "ipc", "casement" };
}

ErrorOr<platform::Window*> create_configured_window(platform::Backend& backend, AppConfig const& config, WindowConfig const& window,
    platform::RgbaImage const& icon, std::vector<std::string> startup_scripts, platform::WebViewClient* client, std::string invocation_key)
{
    // Without a runtime the backend tells the user and fails the creation.
    platform::WebViewSetup setup {
        .data_folder = data_folder_for(window, config.app_id, backend.user_data_folder()),
        .browser_arguments = browser_arguments_for(window),
        .startup_scripts = std::move(startup_scripts),
        .schemes = shell_schemes(),
        .client = client,
        .invocation_key = std::move(invocation_key),
    };
    return backend.create_window(window, setup, icon);
}

} // namespace casement
