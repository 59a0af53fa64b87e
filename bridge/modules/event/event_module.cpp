#include "bridge/modules/event/event_module.h"

#include "page/embedded_page_scripts.h"

#include <nlohmann/json.hpp>

namespace casement {

// The event commands run on the thread that delivers the call, the main
// thread: they only record, look up and queue scripts, and running them in
// the order they came keeps a page's emits in the order it made them, which
// two workers taking turns cannot.
EventModule::EventModule(std::shared_ptr<EventListeners> listeners)
{
    m_commands.add("listen", [listeners](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto event = TRY(call.argument<EventName>("event"));
        auto target = TRY(call.argument<EventTarget>("target"));
        auto handler = TRY(call.argument<CallbackId>("handler"));
        auto const& page = call.caller().page;
        if (!page)
            return web_view_cannot_take_scripts(call.caller().web_view_label);
        auto id = TRY(listeners->listen(page, event, target, handler));
        return InvocationResult::ok_value(id);
    });

    m_commands.add("unlisten", [listeners](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto event = TRY(call.argument<EventName>("event"));
        auto id = TRY(call.argument<EventId>("eventId"));
        listeners->unlisten(event, id);
        return InvocationResult::ok_value(nullptr);
    });

    m_commands.add("emit", [listeners](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto event = TRY(call.argument<EventName>("event"));
        auto payload = TRY(call.optional_argument<nlohmann::json>("payload"));
        TRY(listeners->emit(event, payload.value_or(nullptr)));
        return InvocationResult::ok_value(nullptr);
    });

    m_commands.add("emit_to", [listeners](CommandCall const& call) -> ErrorOr<InvocationResult> {
        auto target = TRY(call.argument<EventTarget>("target"));
        auto event = TRY(call.argument<EventName>("event"));
        auto payload = TRY(call.optional_argument<nlohmann::json>("payload"));
        TRY(listeners->emit_to(target, event, payload.value_or(nullptr)));
        return InvocationResult::ok_value(nullptr);
    });
}

std::string event_module_page_script()
{
    return std::string(page_scripts::event_module());
}

} // namespace casement
