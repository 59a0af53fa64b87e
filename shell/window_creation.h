#pragma once

// How a window entry becomes a native window with its web view.

#include "context/app_config.h"
#include "platform/platform.h"

namespace casement {

// The engine arguments of a web view: the entry's own, or the defaults.
std::string browser_arguments_for(WindowConfig const&);

// The web view's profile folder: the entry's own, else the per-user data
// folder joined with the application identifier.
std::optional<std::string> data_folder_for(
    WindowConfig const&, std::string const& app_id, std::optional<std::string> const& user_data_folder);

// The schemes every web view routes to the shell: the bridge's command
// endpoint and the program's local origin.
std::vector<std::string> shell_schemes();

// `invocation_key` goes to the web view's relay where it holds the key
// (StartupScriptBuilder::relay_key), and is empty elsewhere.
ErrorOr<platform::Window*> create_configured_window(platform::Backend&, AppConfig const&, WindowConfig const&,
    platform::RgbaImage const& icon, std::vector<std::string> startup_scripts, platform::WebViewClient*, std::string invocation_key);

} // namespace casement
