#pragma once

// The scripts through which the native side registers listeners in a page and
// delivers events to them (page/listener_registration.js,
// page/event_delivery_call.js). The page keeps its listeners in a registry object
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

// page/listener_registration.js: records the listener (target, handler callback) under the event name and
// id in the page's registry, creating the registry and the event's object on
// first use. `target_json` is the listener's normalised target as JSON text.
std::string listener_registration_script(EventName const&, std::string_view target_json, CallbackId handler, EventId);

// page/event_delivery_call.js: calls the delivery function with the event record and the ids of the
// listeners to call, in that order. `payload_json` is JSON text ("null" when
// the event has no payload).
std::string event_delivery_call_script(EventName const&, std::string_view payload_json, std::span<EventId const> ids);

} // namespace casement
