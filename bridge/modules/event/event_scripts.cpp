#include "bridge/modules/event/event_scripts.h"

#include "context/scripts/json_embedding.h"
#include "context/scripts/split_template.h"
#include "page/embedded_page_scripts.h"

namespace casement {

std::string listener_registration_script(EventName const& event, std::string_view target_json, CallbackId handler, EventId id)
{
    static SplitTemplate const registration
        = SplitTemplate::of_embedded(page_scripts::listener_registration(), { "event", "target", "handler", "id" });
    return registration.fill({ event.text(), target_json, std::to_string(handler), std::to_string(id) });
}

std::string event_delivery_call_script(EventName const& event, std::string_view payload_json, std::span<EventId const> ids)
{
    static SplitTemplate const delivery = SplitTemplate::of_embedded(page_scripts::event_delivery_call(), { "event", "payload", "ids" });
    std::string id_list = "[";
    for (size_t index = 0; index < ids.size(); ++index) {
        if (index > 0)
            id_list += ',';
        id_list += std::to_string(ids[index]);
    }
    id_list += ']';
    return delivery.fill({ event.text(), json_data_expression(payload_json), id_list });
}

} // namespace casement
