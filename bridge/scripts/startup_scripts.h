#pragma once

// The ordered list of start-up scripts that a web view installs before it
// loads its first address. The web-view layer puts its own message-endpoint
// script (window.ipc) ahead of the list.
//
//   1. in-shell marker and page bridge object      constant
//   2. sending script: the callback table and      once per run
//      postMessage (holds the invocation key,
//      unless the web view's relay holds it)
//   3. labels script                               per web view
//   4. main initialisation script                  per web view
//   5. command modules' page scripts, wrapped      as modules are set up
//   6. global page API scripts                     as given
//   7. the web view's own scripts                  per web view

#include "base/error.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

struct StartupScript {
    std::string text;
};

// What every web view of the run shares.
struct StartupScriptSettings {
    std::string os_name {}; // "linux" or "windows", as the backend names the host
    bool lock_prototypes { false }; // the configuration's prototype lock
    // Every call goes to the web view's relay, which holds the invocation key
    // (the top-level document's calls answered by replies): the sending
    // script gets no key (HostFacts::call_replies).
    bool call_replies { false };
    bool posted_messages_keyed { true }; // false where the engine names every posted message's sender (HostFacts)
    nlohmann::json pattern = nlohmann::json { { "pattern", "brownfield" } };
};

// What one web view adds.
struct WebViewScriptSettings {
    std::string window_label {};
    std::string web_view_label {};
    bool use_https_scheme { false };
    std::vector<std::string> own_scripts {}; // installed last, unchanged
};

class StartupScriptBuilder {
public:
    // Fills the sending script with the run's invocation key, unless the
    // relay holds it (StartupScriptSettings::call_replies).
    static ErrorOr<StartupScriptBuilder> create(std::string_view invocation_key, StartupScriptSettings);

    // The key for the web view's relay where it holds it; empty otherwise.
    std::string const& relay_key() const { return m_relay_key; }

    // A command module's page script, in module registration order.
    void add_module_script(std::string_view script);
    // A global page API script, in order.
    void add_page_api_script(std::string script);

    ErrorOr<std::vector<StartupScript>> build_for_web_view(WebViewScriptSettings const&) const;

private:
    StartupScriptBuilder(std::string sending_script, std::string relay_key, StartupScriptSettings settings)
        : m_sending_script(std::move(sending_script))
        , m_relay_key(std::move(relay_key))
        , m_settings(std::move(settings))
    {
    }

    std::string m_sending_script;
    std::string m_relay_key;
    StartupScriptSettings m_settings;
    std::vector<std::string> m_module_scripts;
    std::vector<std::string> m_page_api_scripts;
};

} // namespace casement
