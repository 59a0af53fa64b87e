#include "bridge/modules/event/listener_table.h"

#include "bridge/dispatch/json_reading.h"

#include <vector>

namespace casement {

Error web_view_cannot_take_scripts(std::string_view web_view_label)
{
    return Error::not_found("the web view `" + std::string(web_view_label) + "` cannot take scripts");
}

ErrorOr<EventId> EventListeners::listen(
    std::shared_ptr<PageScriptSink> const& page, EventName const& event, EventTarget const& target, CallbackId handler)
{
    // Wraps after 2^32 registrations.
    EventId id = m_next_id.fetch_add(1, std::memory_order_relaxed);
    auto script = listener_registration_script(event, write_json(target.to_json()), handler, id);

    // Queuing the script under the lock keeps it ahead of every delivery
    // that could name the new id.
    std::lock_guard lock(m_lock);
    if (!page)
        return web_view_cannot_take_scripts("");
    auto const& label = page->web_view_label();
    auto charge = m_bytes->charge(label, kListenerEntryBytes + event.text().size() + target.label.size());
    if (!charge)
        return Error::invalid_input("the listeners of this web view hold too many bytes (at most "
            + std::to_string(kMaxListenerBytesPerWebView) + "); remove some first");
    if (!page->evaluate_script(std::move(script)))
        return web_view_cannot_take_scripts(label);

    auto entry = m_web_views.find(label);
    if (entry == m_web_views.end())
        entry = m_web_views.emplace(label, WebViewListeners {}).first;
    // A web view created anew under an old label takes over its entry.
    entry->second.page = page;
    auto listeners = entry->second.by_event.find(event.text());
    if (listeners == entry->second.by_event.end())
        listeners = entry->second.by_event.emplace(event.text(), std::map<EventId, Listener> {}).first;
    listeners->second.insert_or_assign(id, Listener { target, std::move(*charge) });
    return id;
}

void EventListeners::unlisten(EventName const& event, EventId id)
{
    std::lock_guard lock(m_lock);
    for (auto& [label, web_view] : m_web_views) {
        auto listeners = web_view.by_event.find(event.text());
        if (listeners == web_view.by_event.end())
            continue;
        listeners->second.erase(id);
        if (listeners->second.empty())
            web_view.by_event.erase(listeners);
    }
}

ErrorOr<void> EventListeners::emit(EventName const& event, nlohmann::json const& payload)
{
    return deliver(event, payload, [](EventTarget const&) { return true; });
}

ErrorOr<void> EventListeners::emit_to(EventTarget const& emit_target, EventName const& event, nlohmann::json const& payload)
{
    return deliver(event, payload, [&](EventTarget const& listener) { return event_target_reaches(emit_target, listener); });
}

void EventListeners::emit_shell_event(std::string_view suffix, nlohmann::json payload, ShellEventRule rule, std::string_view window_label)
{
    auto event = EventName::parse(shell_event_name(suffix));
    if (event.is_error())
        return;

    TargetFilter filter;
    switch (rule) {
    case ShellEventRule::Window:
        filter = [window_label](EventTarget const& listener) {
            return (listener.kind == EventTarget::Kind::Window || listener.kind == EventTarget::Kind::WebViewWindow)
                && listener.label == window_label;
        };
        break;
    case ShellEventRule::Label:
        filter = [emit_target = EventTarget::labelled(EventTarget::Kind::AnyLabel, std::string(window_label))](
                     EventTarget const& listener) { return event_target_reaches(emit_target, listener); };
        break;
    case ShellEventRule::All:
        filter = [](EventTarget const&) { return true; };
        break;
    }
    (void)deliver(event.value(), payload, filter);
}

bool EventListeners::has_close_requested_listener(std::string_view window_label) const
{
    auto const event = shell_event_name(shell_event::kCloseRequested);
    std::lock_guard lock(m_lock);
    for (auto const& [label, web_view] : m_web_views) {
        auto listeners = web_view.by_event.find(event);
        if (listeners == web_view.by_event.end())
            continue;
        for (auto const& [id, listener] : listeners->second) {
            auto const& target = listener.target;
            bool aimed_at_window = target.kind == EventTarget::Kind::Window || target.kind == EventTarget::Kind::WebViewWindow;
            if (aimed_at_window && target.label == window_label)
                return true;
        }
    }
    return false;
}

void EventListeners::forget_web_view(std::string_view web_view_label)
{
    std::lock_guard lock(m_lock);
    if (auto entry = m_web_views.find(web_view_label); entry != m_web_views.end())
        m_web_views.erase(entry);
}

ErrorOr<void> EventListeners::deliver(EventName const& event, nlohmann::json const& payload, TargetFilter const& filter)
{
    auto const payload_json = write_json(payload);

    std::lock_guard lock(m_lock);
    for (auto entry = m_web_views.begin(); entry != m_web_views.end();) {
        auto& web_view = entry->second;
        auto listeners = web_view.by_event.find(event.text());
        if (listeners == web_view.by_event.end()) {
            ++entry;
            continue;
        }
        auto page = web_view.page.lock();
        if (!page) {
            // The web view is gone without being forgotten: nobody is left to
            // receive its listeners' events.
            entry = m_web_views.erase(entry);
            continue;
        }

        std::vector<EventId> ids;
        for (auto const& [id, listener] : listeners->second) {
            if (listener.target.kind == EventTarget::Kind::Any || filter(listener.target))
                ids.push_back(id);
        }
        if (!page->evaluate_script(event_delivery_call_script(event, payload_json, ids)))
            return web_view_cannot_take_scripts(entry->first);
        ++entry;
    }
    return {};
}

} // namespace casement
