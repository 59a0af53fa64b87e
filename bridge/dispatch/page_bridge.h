#pragma once

// The native half of the page bridge. The shell hands it every page call
// from either transport; it decodes the call, classifies the page's origin,
// checks the invocation key, runs the access check, finds the command's
// module and command, and runs the command. Every call is answered exactly
// once through its transport, except a call with a wrong invocation key,
// which is dropped without an answer (on the custom protocol its request is
// finished with a response that settles no call), and a call whose origin
// is not that of its web view's top-level document, which is refused.
//
// Threads: the handle_* entry points run on the main thread (where window
// and web-view objects live); commands marked for the worker pool run there
// and answer from it. Register modules before the first call arrives.

#include "base/url.h"
#include "bridge/access/access_check.h"
#include "bridge/dispatch/caller_context.h"
#include "bridge/channel/channel_data_queue.h"
#include "bridge/transport/custom_protocol.h"
#include "bridge/dispatch/invocation.h"
#include "bridge/transport/invocation_key.h"
#include "bridge/dispatch/module.h"
#include "bridge/transport/origin_classifier.h"
#include "bridge/access/scope_reader.h"
#include "base/worker_pool.h"
#include "context/grants/grant_table_guard.h"
#include "platform/platform.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace casement {

// How many calls of one web view may wait for or run on the worker pool,
// and how many bytes their arguments may hold in all (body_footprint).
inline constexpr size_t kMaxCallsInFlightPerWebView = 16384;
inline constexpr size_t kMaxCallBytesInFlightPerWebView = size_t { 64 } << 20;

class PageBridge {
public:
    PageBridge(std::shared_ptr<GrantTableGuard> grants, InvocationKey key, OriginClassifier origins,
        std::shared_ptr<ChannelDataQueue> parked_payloads = std::make_shared<ChannelDataQueue>());
    ~PageBridge();

    PageBridge(PageBridge const&) = delete;
    PageBridge& operator=(PageBridge const&) = delete;

    // Modules are searched in registration order; the first with the
    // command key's module name serves the call.
    void register_module(std::shared_ptr<Module>);

    // A request to the "ipc" scheme of the web view that `caller` names.
    // `respond` is called exactly once, possibly later and from a worker
    // thread, except for a call with a wrong invocation key.
    void handle_custom_protocol(CallerContext const& caller, ProtocolRequest, std::function<void(ProtocolResponse)> respond);

    // A text posted through the web view's message channel by the document
    // at `document_address`. Answers are queued as scripts through
    // `caller.page`; nothing happens when the web view is gone.
    void handle_posted_message(CallerContext const& caller, std::string_view text, Url const& document_address);

    // A text posted like one of handle_posted_message, whose answer goes to
    // `reply` (JSON text; the failure value for an error) instead of
    // becoming a script. A binary result still comes as a script, since a
    // reply carries text only: the payload is parked and the page fetches it
    // as one binary response. `reply` is called at most once, possibly later
    // and from a worker thread; never for a binary result, a call with a
    // wrong invocation key, or a web view that is gone.
    using PostedCallReply = platform::CallReplier;
    void handle_posted_call(CallerContext const& caller, std::string_view text, Url const& document_address, PostedCallReply reply);

    // A text posted like one of handle_posted_message through a channel
    // whose sender the engine itself names (`document_address` is the
    // engine's record of the posting document, which no page can post as
    // another): the call presents no invocation key. `caller.page` is the
    // posting document, a frame's included; it is judged by its origin
    // against the top-level document's, as every call is.
    void handle_sender_named_message(CallerContext const& caller, std::string_view text, Url const& document_address);

    // The step both transports share, from origin classification onwards.
    void dispatch(CallerContext const& caller, InvocationRequest, Answerer);

    std::shared_ptr<GrantTableGuard> const& grants() const { return m_grants; }
    // The table where message-transport answers park large payloads; the
    // channel module's fetch command must serve from this same table.
    std::shared_ptr<ChannelDataQueue> const& parked_payloads() const { return m_parked_payloads; }
    WorkerPool& worker_pool() { return m_workers; }

    // Lets queued worker tasks finish and joins the workers; calls made
    // afterwards to worker-pool commands are answered with an error.
    void shutdown() { m_workers.shutdown(); }

private:
    void handle_posted(
        CallerContext const&, std::string_view text, Url const& document_address, PostedCallReply, bool sender_named_by_engine = false);

    std::shared_ptr<Module> find_module(std::string_view name) const;

    std::shared_ptr<GrantTableGuard> m_grants;
    AccessCheck m_access_check;
    std::shared_ptr<ScopeReader const> m_scopes;
    // Counts each web view's calls queued for or running on the workers.
    class CallsInFlight;
    std::shared_ptr<CallsInFlight> m_calls_in_flight;
    InvocationKey m_key;
    OriginClassifier m_origins;
    OriginAddressCache m_origin_addresses;
    std::shared_ptr<ChannelDataQueue> m_parked_payloads;
    std::vector<std::shared_ptr<Module>> m_modules;
    // Last, so that it is joined before the modules its tasks use go away.
    WorkerPool m_workers;
};

} // namespace casement
