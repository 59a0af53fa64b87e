#pragma once

// The configuration record compiled into the program. Nothing here is read
// from a file, an argument or the environment.

#include "base/error.h"
#include "context/assets/asset_store.h"
#include "context/window_config.h"

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace casement {

// The two hosted front-end deployments, chosen when the program is built.
struct DeploymentOrigins {
    std::string development; // e.g. "https://dev.example.com"
    std::string production;
};

enum class BridgePattern { Brownfield };

struct SecuritySettings {
    std::optional<std::string> content_policy;
    std::optional<std::string> dev_content_policy;
    bool lock_prototypes { false };
    bool keep_asset_policy { false };
    bool asset_protocol_enabled { false };
    std::vector<std::string> asset_scope;
    BridgePattern bridge_pattern { BridgePattern::Brownfield };
    std::vector<std::string> capability_list; // empty: every compiled-in capability applies
    std::optional<std::map<std::string, std::string>> extra_headers;
};

struct BuildSettings {
    std::optional<std::string> frontend_folder;
    std::optional<std::string> dev_server_url;
};

// How the Windows installer provides the web-view runtime. Only the fixed
// runtime kind changes what the running program does.
struct WebViewInstallMode {
    enum class Kind { Skip, DownloadBootstrapper, EmbedBootstrapper, OfflineInstaller, FixedRuntime };
    Kind kind { Kind::DownloadBootstrapper };
    bool silent { true };
    std::optional<std::string> fixed_runtime_path;
};

struct WindowsBundleSettings {
    WebViewInstallMode web_view_install;
    bool allow_downgrades { true };
    bool timestamp_protocol { false };
};

struct LinuxBundleSettings {
    std::string rpm_release { "1" };
    uint32_t rpm_epoch { 0 };
};

struct MacBundleSettings {
    std::string minimum_system_version { "10.13" };
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };
    Size dmg_window_size { 660, 400 };
    Point dmg_app_position { 180, 170 };
    Point dmg_applications_link_position { 480, 170 };
};

struct IosBundleSettings {
    std::string minimum_system_version { "14.0" };
};

struct AndroidBundleSettings {
    uint32_t min_sdk_version { 24 };
    std::optional<uint32_t> version_code;
    bool auto_increment_version_code { false };
};

struct BundleSettings {
    bool active { true };
    std::vector<std::string> targets; // empty: every package kind
    std::vector<std::string> icons;
    bool updater_artifacts { false };
    bool use_local_tools_folder { false };
    WindowsBundleSettings windows;
    LinuxBundleSettings linux_settings;
    MacBundleSettings macos;
    IosBundleSettings ios;
    AndroidBundleSettings android;
};

struct AppConfig {
    std::optional<std::string> display_name;
    std::optional<std::string> version_text;
    std::string app_id;
    std::optional<std::string> exe_name;

    std::vector<WindowConfig> windows;

    bool expose_page_api { true };
    bool mac_private_api { false };
    bool gtk_app_id { false };
    bool tray { false }; // no tray settings: the program has no tray icon
    std::map<std::string, nlohmann::json> module_settings;

    SecuritySettings security;
    BuildSettings build;
    BundleSettings bundle;
};

// The compiled-in values of a build: identity texts, deployment origins and
// the table of the front end it carries (dist/, unless the build embeds
// another folder, as the Windows demo kit embeds demo/).
struct BuildValues {
    std::string display_name;
    std::string version_text;
    std::string app_id;
    DeploymentOrigins origins;
    std::span<EmbeddedAsset const> (*front_end)() { &bundled_assets };
};

BuildValues const& build_values();

// The start address of the main window: the development origin, path "/"
// and query "desktop=1".
ErrorOr<Url> main_window_address(DeploymentOrigins const&);

ErrorOr<AppConfig> make_app_config(BuildValues const&);

} // namespace casement
