#include "bridge/dispatch/page_bridge.h"

#include "base/byte_budget.h"

#include "bridge/transport/bridge_message.h"
#include "bridge/dispatch/answer_scripts.h"
#include "bridge/dispatch/body_footprint.h"
#include "bridge/transport/command_address.h"
#include "bridge/dispatch/command_call.h"
#include "bridge/dispatch/json_reading.h"
#include "bridge/transport/wire_names.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <exception>
#include <utility>

namespace casement {

namespace {

// Never names the key itself: neither the one presented nor the run's.
constexpr char const* kKeyMismatchLine = "casement: rejected a page call whose invocation key did not match\n";

bool same_origin(Url const& a, Url const& b)
{
    return a.scheme() == b.scheme() && a.hostname() == b.hostname() && a.port_or_default() == b.port_or_default();
}

// The invocation-key header as presented, when it is there and readable.
std::string const* presented_key_header(HeaderMap const& headers)
{
    auto it = headers.find(kInvokeKeyHeader);
    return it == headers.end() ? nullptr : &it->second;
}

InvocationResult run_command(ModuleCommand const& command, CommandCall const& call)
{
    // Commands report failures as values; an exception escaping one (from a
    // library it uses) still must not leave the page waiting forever.
    try {
        auto result = command.run(call);
        if (result.is_error())
            return InvocationResult::error(result.error().message());
        return result.release_value();
    } catch (std::exception const& exception) {
        return InvocationResult::error(exception.what());
    }
}

// A posted message as the call it asks for.
InvocationRequest request_of(BridgeMessage message, Url const& document_address)
{
    return InvocationRequest {
        .command_key = std::move(message.command_key),
        .callback = message.callback,
        .error = message.error,
        .requesting_address = document_address,
        .body = std::move(message.payload),
        .headers = std::move(message.headers),
        .presented_key = std::move(message.presented_key),
    };
}

} // namespace

class PageBridge::CallsInFlight : public std::enable_shared_from_this<CallsInFlight> {
public:
    // Takes one of the web view's places and `body_bytes` of its bytes; both
    // are given back when the last copy of the result goes. Fails when the
    // web view has no place or not enough bytes left.
    ErrorOr<std::shared_ptr<void>> enter(std::string const& web_view_label, size_t body_bytes)
    {
        std::lock_guard lock(m_lock);
        auto& count = m_counts[web_view_label];
        if (count >= kMaxCallsInFlightPerWebView)
            return Error::invalid_input("too many calls of this web view are in progress (at most "
                + std::to_string(kMaxCallsInFlightPerWebView) + "); try again once some have been answered");
        auto charge = m_bytes->charge(web_view_label, body_bytes);
        if (!charge) {
            if (count == 0)
                m_counts.erase(web_view_label);
            return Error::invalid_input("the calls of this web view in progress hold too many bytes (at most "
                + std::to_string(kMaxCallBytesInFlightPerWebView) + "); try again once some have been answered");
        }
        ++count;
        // The pointer only marks the place as taken; nothing is deleted.
        return std::shared_ptr<void>(
            this, [self = shared_from_this(), web_view_label, charge = std::make_shared<ByteCharge>(std::move(*charge))](void*) {
                self->leave(web_view_label);
            });
    }

private:
    void leave(std::string const& web_view_label)
    {
        std::lock_guard lock(m_lock);
        auto it = m_counts.find(web_view_label);
        if (it != m_counts.end() && --it->second == 0)
            m_counts.erase(it);
    }

    std::mutex m_lock;
    std::map<std::string, size_t, std::less<>> m_counts;
    std::shared_ptr<ByteBudgets> m_bytes { ByteBudgets::create(kMaxCallBytesInFlightPerWebView) };
};

PageBridge::PageBridge(
    std::shared_ptr<GrantTableGuard> grants, InvocationKey key, OriginClassifier origins, std::shared_ptr<ChannelDataQueue> parked_payloads)
    : m_grants(std::move(grants))
    , m_access_check(*m_grants)
    , m_scopes(std::make_shared<ScopeReader>(m_grants))
    , m_calls_in_flight(std::make_shared<CallsInFlight>())
    , m_key(std::move(key))
    , m_origins(std::move(origins))
    , m_parked_payloads(std::move(parked_payloads))
{
}

PageBridge::~PageBridge()
{
    m_workers.shutdown();
}

void PageBridge::register_module(std::shared_ptr<Module> module)
{
    if (module)
        m_modules.push_back(std::move(module));
}

std::shared_ptr<Module> PageBridge::find_module(std::string_view name) const
{
    for (auto const& module : m_modules) {
        if (module->name() == name)
            return module;
    }
    return nullptr;
}

void PageBridge::handle_custom_protocol(CallerContext const& caller, ProtocolRequest request, std::function<void(ProtocolResponse)> respond)
{
    if (request.method == "OPTIONS")
        return respond(preflight_response());
    if (request.method != "POST")
        return respond(method_not_allowed_response());
    if (!caller.web_view_exists)
        return respond(request_failure_response("failed to acquire webview reference"));

    // A request with a wrong key is refused before its body is read. It is
    // still finished, so that neither it nor its body stays held, but with
    // an answer that settles no call.
    if (auto const* key = presented_key_header(request.headers); key && !m_key.matches(*key)) {
        std::fputs(kKeyMismatchLine, stderr);
        return respond(key_mismatch_response());
    }

    auto decoded = decode_custom_protocol_request(std::move(request), &m_origin_addresses);
    if (decoded.is_error())
        return respond(request_failure_response(decoded.error().message()));

    Answerer answerer([respond = std::move(respond)](InvocationResult result) { respond(invocation_response(std::move(result))); });
    dispatch(caller, decoded.release_value(), std::move(answerer));
}

void PageBridge::handle_posted_message(CallerContext const& caller, std::string_view text, Url const& document_address)
{
    handle_posted(caller, text, document_address, nullptr);
}

void PageBridge::handle_posted_call(CallerContext const& caller, std::string_view text, Url const& document_address, PostedCallReply reply)
{
    handle_posted(caller, text, document_address, std::move(reply));
}

void PageBridge::handle_sender_named_message(CallerContext const& caller, std::string_view text, Url const& document_address)
{
    handle_posted(caller, text, document_address, nullptr, true);
}

// Without `reply`, every answer (and an unreadable message's complaint) is a
// script; with it, everything but a binary result is a reply.
void PageBridge::handle_posted(
    CallerContext const& caller, std::string_view text, Url const& document_address, PostedCallReply reply, bool sender_named_by_engine)
{
    if (!caller.web_view_exists || !caller.page)
        return;

    auto message = BridgeMessage::parse(text, !sender_named_by_engine);
    if (message.is_error()) {
        platform::CallReply complaint { .success = false, .json_text = write_json(message.error().message()) };
        if (!reply || !reply(complaint))
            caller.page->evaluate_script(console_error_script(message.error().message()));
        return;
    }

    bool channel_use_allowed = message_answer_may_use_channel(message.value().command_key, message.value().custom_protocol_ipc_blocked);
    Answerer answerer(
        [target = ChannelTarget::of_call(caller.page, document_address, m_parked_payloads), success = message.value().callback,
            error = message.value().error, channel_use_allowed, reply = std::move(reply)](InvocationResult result) {
            if (!reply || result.kind() == InvocationResult::Kind::Bytes) {
                answer_on_message_transport(std::move(result), success, error, channel_use_allowed, target);
                return;
            }
            bool succeeded = result.kind() == InvocationResult::Kind::Json;
            platform::CallReply answer { .success = succeeded,
                .json_text = succeeded ? result.release_json_text() : write_json(result.failure_value()) };
            if (reply(answer))
                return;
            // The reply it was posted with has gone: the answer comes as a
            // script, as on the message transport.
            answer_on_message_transport(succeeded ? InvocationResult::ok_json(std::move(answer.json_text)) : std::move(result), success,
                error, channel_use_allowed, target);
        });
    auto request = request_of(message.release_value(), document_address);
    request.sender_named_by_engine = sender_named_by_engine;
    dispatch(caller, std::move(request), std::move(answerer));
}

void PageBridge::dispatch(CallerContext const& caller, InvocationRequest request, Answerer answerer)
{
    // The address stays with the call (parked payloads are bound to its
    // origin); a remote class carries its own copy for the grant patterns.
    OriginClass origin = m_origins.classify(request.requesting_address);

    if (!request.sender_named_by_engine && !m_key.matches(request.presented_key)) {
        std::fputs(kKeyMismatchLine, stderr);
        return;
    }

    if (caller.top_document_address && !same_origin(request.requesting_address, *caller.top_document_address))
        return answerer.answer(InvocationResult::error(
            "Command " + request.command_key + " not allowed: the caller is not of the origin of the web view's top-level document"));

    CommandAddress address = parse_command_key(request.command_key);
    auto access = m_access_check.check(address, caller.window_label, caller.web_view_label, origin);
    if (access.is_error())
        return answerer.answer(InvocationResult::error(access.error().message()));

    // The program serves no application commands.
    if (!address.is_module_key)
        return answerer.answer(InvocationResult::error("Command " + request.command_key + " not found"));

    auto module = find_module(address.module);
    if (!module)
        return answerer.answer(InvocationResult::error("plugin " + std::string(address.module) + " not found"));
    ModuleCommand const* command = module->find_command(address.command);
    if (!command)
        return answerer.answer(InvocationResult::error("Command " + std::string(address.command) + " not found"));

    size_t body_bytes = command->execution == CommandExecution::CallingThread ? 0 : body_footprint(request.body);
    CommandCall call(CommandCall::Parts {
        .command_key = std::move(request.command_key),
        .caller = caller,
        .requesting_address = std::move(request.requesting_address),
        .origin = std::move(origin),
        .body = std::move(request.body),
        .headers = std::move(request.headers),
        .granted = access.release_value(),
        .scopes = m_scopes,
    });

    if (command->execution == CommandExecution::CallingThread)
        return answerer.answer(run_command(*command, call));

    // Each web view may have a bounded number of calls waiting for or
    // running on the workers.
    auto slot = m_calls_in_flight->enter(caller.web_view_label, body_bytes);
    if (slot.is_error())
        return answerer.answer(InvocationResult::error(slot.error().message()));

    // The task holds the module, so the command it points to stays alive. It
    // answers through its own copy of the answerer; this one answers only
    // when the task was refused and so will never run.
    auto task = [module, command, call = std::move(call), answerer, slot = slot.release_value()]() mutable {
        answerer.answer(run_command(*command, call));
    };
    if (!m_workers.post(std::move(task)))
        answerer.answer(InvocationResult::error("the bridge is shutting down"));
}

} // namespace casement
