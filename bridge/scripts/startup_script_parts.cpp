#include "bridge/scripts/startup_script_parts.h"

#include "context/scripts/json_embedding.h"
#include "context/scripts/script_template.h"
#include "context/scripts/split_template.h"
#include "page/embedded_page_scripts.h"

namespace casement {

namespace {

ErrorOr<std::string> json_string_literal(std::string_view text)
{
    return to_json_text(nlohmann::json(std::string(text)));
}

} // namespace

std::string_view marker_and_bridge_script()
{
    return page_scripts::marker_and_bridge();
}

ErrorOr<std::string> build_sending_script(
    std::string_view invocation_key, std::string_view os_name, bool call_replies, bool posted_messages_keyed)
{
    ScriptTemplate script(page_scripts::sending());
    // Where the relay carries every call, it alone holds the key.
    TRY(script.fill_value("invoke_key", call_replies ? nlohmann::json() : nlohmann::json(std::string(invocation_key))));
    TRY(script.fill_raw("process_ipc_message_fn", page_scripts::process_ipc_message()));
    TRY(script.fill_value("os_name", os_name));
    // Whether the web view's relay carries the calls (its event types are
    // wire names).
    TRY(script.fill_value("relay_carries_calls", call_replies));
    TRY(script.fill_value("posted_messages_keyed", posted_messages_keyed));
    return std::move(script).take_text();
}

ErrorOr<std::string> build_labels_script(std::string_view window_label, std::string_view web_view_label)
{
    ScriptTemplate script(page_scripts::labels());
    auto window_literal = TRY(json_string_literal(window_label));
    auto web_view_literal = TRY(json_string_literal(web_view_label));
    TRY(script.fill_raw("window_label", window_literal));
    TRY(script.fill_raw("webview_label", web_view_literal));
    return std::move(script).take_text();
}

ErrorOr<std::string> build_pattern_script(nlohmann::json const& pattern)
{
    ScriptTemplate script(page_scripts::pattern());
    TRY(script.fill_value("pattern", pattern));
    return std::move(script).take_text();
}

ErrorOr<std::string> build_routing_script()
{
    ScriptTemplate script(page_scripts::routing());
    // The program runs no isolation frame: its origin stays empty.
    TRY(script.fill_value("isolation_origin", ""));
    return std::move(script).take_text();
}

ErrorOr<std::string> build_core_script(std::string_view os_name, bool use_https_scheme)
{
    // The core script takes no invocation key: only the sending script may
    // hold it.
    ScriptTemplate script(page_scripts::core());
    TRY(script.fill_value("os_name", os_name));
    TRY(script.fill_value("protocol_scheme", use_https_scheme ? "https" : "http"));
    return std::move(script).take_text();
}

std::string_view event_delivery_script()
{
    return page_scripts::event_delivery();
}

std::string_view freeze_prototype_script()
{
    return page_scripts::freeze_prototype();
}

ErrorOr<std::string> build_main_init_script(MainInitSettings const& settings)
{
    auto pattern_script = TRY(build_pattern_script(settings.pattern));
    auto routing_script = TRY(build_routing_script());
    auto core_script = TRY(build_core_script(settings.os_name, settings.use_https_scheme));

    ScriptTemplate script(page_scripts::main_init());
    TRY(script.fill_raw("freeze_prototype", settings.lock_prototypes ? freeze_prototype_script() : std::string_view {}));
    TRY(script.fill_raw("pattern_script", pattern_script));
    TRY(script.fill_raw("ipc_script", routing_script));
    TRY(script.fill_raw("core_script", core_script));
    TRY(script.fill_raw("event_initialization_script", event_delivery_script()));
    return std::move(script).take_text();
}

std::string wrap_module_script(std::string_view script)
{
    static SplitTemplate const wrapper = SplitTemplate::of_embedded(page_scripts::module_wrapper(), { "script" });
    return wrapper.fill({ script });
}

std::string_view channel_class_script()
{
    return page_scripts::channel();
}

} // namespace casement
