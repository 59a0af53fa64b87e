#include "bridge/modules/event/event_scripts.h"
#include "bridge/dispatch/json_embedding.h"

#include "bridge/dispatch/answer_scripts.h"

namespace casement {

// The line breaks and indentation below are part of the page contract: the
// scripts are compared as text.

std::string listener_registration_script(EventName const& event, std::string_view target_json, CallbackId handler, EventId id)
{
    std::string const registry(kListenerRegistryName);
    std::string const& name = event.text();

    std::string script = "(function () {";
    script += "\n      if (window['" + registry + "'] === void 0) {";
    script += "\n        Object.defineProperty(window, '" + registry + "', { value: Object.create(null) });";
    script += "\n      }";
    script += "\n      if (window['" + registry + "']['" + name + "'] === void 0) {";
    script += "\n        Object.defineProperty(window['" + registry + "'], '" + name + "', { value: Object.create(null) });";
    script += "\n      }";
    script += "\n      const eventListeners = window['" + registry + "']['" + name + "']";
    script += "\n      const listener = {";
    script += "\n        target: ";
    script += target_json;
    script += ",";
    script += "\n        handlerId: " + std::to_string(handler);
    script += "\n      };";
    script += "\n      Object.defineProperty(eventListeners, '" + std::to_string(id) + "', { value: listener, configurable: true });";
    script += "\n    })()";
    script += "\n  ";
    return script;
}

std::string event_delivery_call_script(EventName const& event, std::string_view payload_json, std::span<EventId const> ids)
{
    std::string id_list = "[";
    for (size_t index = 0; index < ids.size(); ++index) {
        if (index > 0)
            id_list += ',';
        id_list += std::to_string(ids[index]);
    }
    id_list += ']';

    std::string script = "(function () { const fn = window['";
    script += kEventDeliveryFunctionName;
    script += "']; fn && fn({event: '";
    script += event.text();
    script += "', payload: ";
    script += json_data_expression(payload_json);
    script += "}, ";
    script += id_list;
    script += ") })()";
    return script;
}

std::string unregister_listener_function()
{
    // The template of the unregister function takes the page expressions of
    // the event name and the listener id.
    std::string_view const event_expression = "event";
    std::string_view const id_expression = "eventId";

    std::string function = "(event, eventId) => ";
    function += "(function () {";
    function += "\n        const listeners = (window['";
    function += kListenerRegistryName;
    function += "'] || {})[";
    function += event_expression;
    function += "]";
    function += "\n        if (listeners) {";
    function += "\n          ";
    function += kPageBridgeObject;
    function += ".unregisterCallback(listeners[";
    function += id_expression;
    function += "].handlerId)";
    function += "\n        }";
    function += "\n      })()";
    function += "\n    ";
    return function;
}

} // namespace casement
