#pragma once

// The scripts through which the native side registers listeners in a page and
// delivers events to them. The page keeps its listeners in a registry object
// on the window, keyed by event name and then by event id; the delivery
// function installed at page start looks them up there.

#include "bridge/modules/event/event_name.h"
#include "bridge/dispatch/invocation.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace casement {

// Names one registered listener, unique within a run.
using EventId = uint32_t;

// Window properties of the page's event machinery.
inline constexpr std::string_view kListenerRegistryName = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view kEventDeliveryFunctionName = "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kEventInternalsObjectName = "__CASEMENT_EVENT_PLUGIN_INTERNALS__";

// Records the listener (target, handler callback) under the event name and
// id in the page's registry, creating the registry and the event's object on
// first use. `target_json` is the listener's normalised target as JSON text.
std::string listener_registration_script(EventName const&, std::string_view target_json, CallbackId handler, EventId);

// Calls the delivery function with the event record and the ids of the
// listeners to call, in that order. `payload_json` is JSON text ("null" when
// the event has no payload).
std::string event_delivery_call_script(EventName const&, std::string_view payload_json, std::span<EventId const> ids);

// The page function (event name, listener id) => void that removes the page
// callback of a registered listener's handler.
std::string unregister_listener_function();

} // namespace casement
