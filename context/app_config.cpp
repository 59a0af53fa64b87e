#include "context/app_config.h"

namespace casement {

namespace {

// An origin setting must be a bare http(s) origin: scheme and host, an
// optional port, and nothing after it.
ErrorOr<Url> parse_origin(std::string const& text)
{
    auto url = Url::parse(text);
    if (url.is_error())
        return Error::invalid_input("deployment origin \"" + text + "\" is not a URL: " + url.error().message());
    if (url.value().scheme() != "https" && url.value().scheme() != "http")
        return Error::invalid_input("deployment origin \"" + text + "\" is not an http(s) origin");
    if (url.value().href() != url.value().origin() + "/" || text != url.value().origin())
        return Error::invalid_input("deployment origin \"" + text + "\" must be scheme and host only");
    return url;
}

} // namespace

ErrorOr<Url> main_window_address(DeploymentOrigins const& origins)
{
    auto origin = TRY(parse_origin(origins.development));
    TRY(parse_origin(origins.production));
    return Url::parse(origin.origin() + "/?desktop=1");
}

ErrorOr<AppConfig> make_app_config(BuildValues const& values)
{
    AppConfig config;
    config.display_name = values.display_name;
    config.version_text = values.version_text;
    config.app_id = values.app_id;

    WindowConfig main_window;
    main_window.label = "main";
    main_window.url = TRY(main_window_address(values.origins));
    main_window.title = values.display_name;
    main_window.width = 1280.0;
    main_window.height = 820.0;
    main_window.min_width = 720.0;
    main_window.min_height = 480.0;
    config.windows.push_back(std::move(main_window));

    config.build.frontend_folder = "../dist";
    config.bundle.icons = { "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico" };
    return config;
}

} // namespace casement
