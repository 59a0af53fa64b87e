#include "bridge/scripts/startup_scripts.h"

#include "bridge/scripts/startup_script_parts.h"

namespace casement {

ErrorOr<StartupScriptBuilder> StartupScriptBuilder::create(std::string_view invocation_key, StartupScriptSettings settings)
{
    auto sending_script
        = TRY(build_sending_script(invocation_key, settings.os_name, settings.call_replies, settings.posted_messages_keyed));
    std::string relay_key = settings.call_replies ? std::string(invocation_key) : std::string();
    return StartupScriptBuilder(std::move(sending_script), std::move(relay_key), std::move(settings));
}

void StartupScriptBuilder::add_module_script(std::string_view script)
{
    m_module_scripts.push_back(wrap_module_script(script));
}

void StartupScriptBuilder::add_page_api_script(std::string script)
{
    m_page_api_scripts.push_back(std::move(script));
}

ErrorOr<std::vector<StartupScript>> StartupScriptBuilder::build_for_web_view(WebViewScriptSettings const& web_view) const
{
    MainInitSettings main_init {
        .os_name = m_settings.os_name,
        .use_https_scheme = web_view.use_https_scheme,
        .lock_prototypes = m_settings.lock_prototypes,
        .pattern = m_settings.pattern,
    };

    std::vector<StartupScript> scripts;
    scripts.reserve(4 + m_module_scripts.size() + m_page_api_scripts.size() + web_view.own_scripts.size());
    scripts.push_back({ std::string(marker_and_bridge_script()) });
    scripts.push_back({ m_sending_script });
    scripts.push_back({ TRY(build_labels_script(web_view.window_label, web_view.web_view_label)) });
    scripts.push_back({ TRY(build_main_init_script(main_init)) });
    for (auto const& script : m_module_scripts)
        scripts.push_back({ script });
    for (auto const& script : m_page_api_scripts)
        scripts.push_back({ script });
    for (auto const& script : web_view.own_scripts)
        scripts.push_back({ script });
    return scripts;
}

} // namespace casement
