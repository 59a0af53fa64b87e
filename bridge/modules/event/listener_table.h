#pragma once

// The native side's table of event listeners: for each web view (by label),
// the listeners its page registered, by event name, each with its id and
// target. Page commands use it from worker threads and the shell from the
// main thread; one lock guards it, held for a whole registration, removal or
// emission, so an emission sees each web view's listeners as of one moment.
//
// Each web view's listeners may hold at most kMaxListenerBytesPerWebView
// bytes, each counted as kListenerEntryBytes plus its event name and target
// label (both of bounded length).
//
// Events go to a page as a delivery script naming the ids of the listeners
// that should receive it; the page calls their handlers. Each web view's
// script sink is remembered when it registers a listener. Sinks are called
// under the lock, so a sink must only queue its script, never call back into
// the table.

#include "base/byte_budget.h"
#include "base/error.h"
#include "bridge/modules/event/event_name.h"
#include "bridge/modules/event/event_scripts.h"
#include "bridge/modules/event/event_target.h"
#include "bridge/modules/event/shell_event.h"
#include "bridge/dispatch/invocation.h"
#include "bridge/dispatch/page_script_sink.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace casement {

inline constexpr size_t kMaxListenerBytesPerWebView = size_t { 8 } << 20;
// What a listener costs besides its name and label: its entries in the
// table's maps and its target.
inline constexpr size_t kListenerEntryBytes = 128;

// The failure of a page that cannot take scripts (its web view is gone).
Error web_view_cannot_take_scripts(std::string_view web_view_label);

class EventListeners {
public:
    EventListeners() = default;
    EventListeners(EventListeners const&) = delete;
    EventListeners& operator=(EventListeners const&) = delete;

    // Takes the next id of the run, registers the listener in the page and
    // then records it under the page's web view. When the page cannot take
    // the registration script, or its web view's listeners hold as many bytes
    // as they may, nothing is recorded (the id stays used).
    ErrorOr<EventId> listen(std::shared_ptr<PageScriptSink> const& page, EventName const&, EventTarget const&, CallbackId handler);

    // Forgets the listener with that id, wherever it is. Unknown ids are
    // ignored. The page is not told: it removed the handler before asking.
    void unlisten(EventName const&, EventId);

    // Delivers to every listener of the event.
    ErrorOr<void> emit(EventName const&, nlohmann::json const& payload);
    // Delivers to the listeners that the target reaches (see
    // event_target_reaches).
    ErrorOr<void> emit_to(EventTarget const&, EventName const&, nlohmann::json const& payload);

    // From the main thread: delivers the shell event kShellEventPrefix +
    // `suffix` by `rule` about the window `window_label`. A page that can no
    // longer take scripts ends the emission; the shell has nobody to report
    // that to, so the failure is dropped.
    void emit_shell_event(std::string_view suffix, nlohmann::json payload, ShellEventRule rule, std::string_view window_label);

    // Whether a page listens for the window's close requests: a close-
    // requested listener aimed at the window ("Window" or "WebViewWindow"
    // with its label). A listener with target "Any" does not count: the
    // shell hands the close to the page only when it asked for it.
    bool has_close_requested_listener(std::string_view window_label) const;

    // Drops every listener of the web view. The shell calls it when the web
    // view starts loading a new document (whose page has no listeners yet)
    // and when it is destroyed, so that stale entries neither receive events
    // nor keep the window from closing.
    void forget_web_view(std::string_view web_view_label);

private:
    using TargetFilter = std::function<bool(EventTarget const&)>;

    struct Listener {
        EventTarget target;
        // The listener's share of its web view's bytes.
        ByteCharge charge;
    };
    // One web view's listeners; ids are unique, so a map keyed by id is the
    // set of (id, target).
    struct WebViewListeners {
        std::weak_ptr<PageScriptSink> page;
        std::map<std::string, std::map<EventId, Listener>, std::less<>> by_event;
    };

    // Sends the event to the listeners that have target "Any" or pass the
    // filter, one delivery script per web view with listeners of the event.
    ErrorOr<void> deliver(EventName const&, nlohmann::json const& payload, TargetFilter const&);

    std::atomic<EventId> m_next_id { 0 };
    std::shared_ptr<ByteBudgets> m_bytes { ByteBudgets::create(kMaxListenerBytesPerWebView) };
    mutable std::mutex m_lock;
    std::map<std::string, WebViewListeners, std::less<>> m_web_views;
};

} // namespace casement
