// Writes the filled page start-up scripts as JSON, for the page-side tests
// that run them in Node.js:
//
//   {
//     "invoke_key": "<the key filled in>",
//     "scripts": [{ "text": ... }, ...],                          // window and web view "main"
//     "odd_label_scripts": [...],                                  // labels that need escaping
//     "page_api_scripts": [...],  // main window with the path and event module scripts and the page API
//     "parts": { "<name>": "<filled script text>", ... },  // the backends' scripts too
//     "message_limit": <the longest posted text, in characters>
//   }
//
// Usage: page_script_dump <output file>

#include "bridge/transport/invocation_key.h"
#include "bridge/scripts/startup_script_parts.h"
#include "bridge/modules/event/event_module.h"
#include "bridge/scripts/module_page_scripts.h"
#include "bridge/scripts/startup_scripts.h"
#include "context/page_api_scripts.h"
#include "context/scripts/endpoint_scripts.h"
#include "bridge/modules/event/event_scripts.h"
#include "bridge/dispatch/answer_scripts.h"
#include "page/embedded_page_scripts.h"
#include "platform/platform.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using casement::ErrorOr;

nlohmann::json script_list_json(std::vector<casement::StartupScript> const& scripts)
{
    auto list = nlohmann::json::array();
    for (auto const& script : scripts)
        list.push_back({ { "text", script.text } });
    return list;
}

ErrorOr<nlohmann::json> dump()
{
    // A fixed key, so that the tests can look for it.
    std::array<uint8_t, 16> key_bytes {};
    for (size_t i = 0; i < key_bytes.size(); ++i)
        key_bytes[i] = static_cast<uint8_t>(0x5a + 13 * i);
    auto key = casement::InvocationKey::from_bytes(key_bytes);
    auto key_text = key.text_for_page_script();

    auto builder = TRY(casement::StartupScriptBuilder::create(key_text, { .os_name = std::string("linux") }));
    auto scripts = TRY(builder.build_for_web_view({ .window_label = "main", .web_view_label = "main" }));
    auto odd_label_scripts = TRY(builder.build_for_web_view({
        .window_label = "it's \"quoted\" \\ </script>",
        .web_view_label = "line\nbreak \xe2\x80\xa8 \xc3\xa9",
    }));

    // A page as the program gives it: module scripts, then the page API.
    auto api_builder = TRY(casement::StartupScriptBuilder::create(key_text, { .os_name = std::string("linux") }));
    api_builder.add_module_script(TRY(casement::build_path_module_script("\\", ";")));
    api_builder.add_module_script(casement::event_module_page_script());
    auto page_api = TRY(casement::build_page_api_scripts());
    for (auto const& script : page_api)
        api_builder.add_page_api_script(script);
    auto page_api_scripts = TRY(api_builder.build_for_web_view({ .window_label = "main", .web_view_label = "main" }));

    nlohmann::json parts;
    parts["marker_and_bridge"] = casement::marker_and_bridge_script();
    parts["sending"] = TRY(casement::build_sending_script(key_text, "linux"));
    parts["sending_android"] = TRY(casement::build_sending_script(key_text, "android"));
    parts["sending_replies"] = TRY(casement::build_sending_script(key_text, "linux", true));
    parts["sending_engine_named"] = TRY(casement::build_sending_script(key_text, "windows", false, false));
    parts["labels"] = TRY(casement::build_labels_script("main", "main"));
    parts["pattern"] = TRY(casement::build_pattern_script({ { "pattern", "brownfield" } }));
    parts["pattern_nested"] = TRY(casement::build_pattern_script(
        nlohmann::json::parse(R"({"pattern":"brownfield","options":{"nested":{"list":[1,{"deep":"x"}]}}})")));
    parts["routing"] = TRY(casement::build_routing_script());
    parts["core"] = TRY(casement::build_core_script("linux", false));
    parts["core_windows_http"] = TRY(casement::build_core_script("windows", false));
    parts["core_windows_https"] = TRY(casement::build_core_script("windows", true));
    parts["event_delivery"] = casement::event_delivery_script();
    parts["freeze_prototype"] = casement::freeze_prototype_script();
    parts["channel"] = casement::channel_class_script();
    parts["page_api"] = page_api[0];
    parts["page_api_log"] = page_api[1];
    parts["page_api_opener"] = page_api[2];
    parts["opener_link_click"] = casement::page_scripts::opener_link_click();
    // What the backends install ahead of the start-up scripts.
    parts["relay"] = casement::relay_script(key_text, casement::platform::kMaxPageMessageBytes);
    parts["relayed_message_endpoint"] = casement::relayed_message_endpoint_script(casement::platform::kMaxPageMessageBytes);
    parts["engine_message_endpoint"] = casement::engine_message_endpoint_script();
    parts["file_drop_forwarder"] = casement::file_drop_forwarder_script();
    // Scripts built per listener, event and answer.
    auto saved = TRY(casement::EventName::parse("item:saved"));
    parts["listener_registration"] = casement::listener_registration_script(saved, R"({"kind":"Any"})", 7, 3);
    std::array<casement::EventId, 2> const ids { 3, 4 };
    parts["event_delivery_call"] = casement::event_delivery_call_script(saved, R"({"a":[1,"x"]})", ids);
    parts["run_callback"] = casement::direct_answer_script(9, R"({"__proto__":{"polluted":true},"ok":1})");

    return nlohmann::json {
        { "invoke_key", key_text },
        { "scripts", script_list_json(scripts) },
        { "odd_label_scripts", script_list_json(odd_label_scripts) },
        { "page_api_scripts", script_list_json(page_api_scripts) },
        { "parts", parts },
        { "message_limit", casement::platform::kMaxPageMessageBytes },
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    auto result = dump();
    if (result.is_error()) {
        std::fprintf(stderr, "page_script_dump: %s\n", result.error().message().c_str());
        return 1;
    }
    std::ofstream output(argv[1], std::ios::binary);
    output << result.value().dump(2) << '\n';
    if (!output) {
        std::fprintf(stderr, "page_script_dump: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
