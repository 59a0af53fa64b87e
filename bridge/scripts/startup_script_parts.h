#pragma once

// The page start-up scripts one by one, each filled from its template in
// page/. startup_scripts.h puts them together in installation order.

#include "base/error.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace casement {

// The in-shell marker and the (still nearly empty) page bridge object.
std::string_view marker_and_bridge_script();

// The sending script: the callback table and postMessage. The only script
// that holds the invocation key; none where `call_replies` (the web view's
// relay holds it). Filled once per run.
// Without `posted_messages_keyed` (an engine that names the sender of every
// posted message), posted messages carry no key.
ErrorOr<std::string> build_sending_script(
    std::string_view invocation_key, std::string_view os_name, bool call_replies = false, bool posted_messages_keyed = true);

// `metadata` on the bridge object; the labels go in as JSON string literals.
ErrorOr<std::string> build_labels_script(std::string_view window_label, std::string_view web_view_label);

// The pattern record, a deeply frozen copy of `pattern`.
ErrorOr<std::string> build_pattern_script(nlohmann::json const& pattern);

// `ipc` on the bridge object.
ErrorOr<std::string> build_routing_script();

// convertFileSrc and invoke. `use_https_scheme` matters
// only where custom schemes are served as http(s)://<scheme>.localhost.
ErrorOr<std::string> build_core_script(std::string_view os_name, bool use_https_scheme);

std::string_view event_delivery_script();

// The script that locks the base object prototype.
std::string_view freeze_prototype_script();

struct MainInitSettings {
    std::string os_name {};
    bool use_https_scheme { false };
    bool lock_prototypes { false };
    nlohmann::json pattern {};
};

// The prototype lock (when asked for), pattern, routing, core and event
// delivery scripts, in that order, in one function scope.
ErrorOr<std::string> build_main_init_script(MainInitSettings const&);

// A command module's page script as installed: "(function () { " + script +
// " })();".
std::string wrap_module_script(std::string_view script);

// The page channel class, for the global page API.
std::string_view channel_class_script();

} // namespace casement
