#include "shell/shell_web_view_client.h"
#include "shell/window_script_sink.h"
#include "bridge/modules/event/shell_event.h"

#include <cmath>

namespace casement {

ShellWebViewClient::ShellWebViewClient(platform::Backend& backend, std::shared_ptr<PageBridge> bridge,
    std::shared_ptr<EventListeners> events, std::shared_ptr<ResourceTable> resources, AssetStore const& assets, std::string program_name)
    : m_backend(backend)
    , m_bridge(std::move(bridge))
    , m_events(std::move(events))
    , m_resources(std::move(resources))
    , m_assets(assets)
    , m_recovery(backend, std::move(program_name), platform::log_recovery)
{
}

std::shared_ptr<std::atomic<uint64_t>> const& ShellWebViewClient::documents_of(platform::Window& window)
{
    auto documents = m_documents.find(window.label());
    if (documents == m_documents.end())
        documents = m_documents.emplace(window.label(), std::make_shared<std::atomic<uint64_t>>(0)).first;
    return documents->second;
}

CallerContext ShellWebViewClient::caller_for(platform::Window& window)
{
    auto page = m_pages.find(window.label());
    if (page == m_pages.end())
        page = m_pages
                   .emplace(window.label(),
                       std::make_shared<WindowScriptSink>(m_backend, window.label(), documents_of(window), m_queued_script_bytes))
                   .first;
    // The window and its one web view share the label.
    return CallerContext {
        .window_label = window.label(),
        .web_view_label = window.label(),
        .page = page->second,
        .web_view_exists = true,
        .top_document_address = top_document_of(window),
    };
}

Url const& ShellWebViewClient::top_document_of(platform::Window& window)
{
    auto address = window.document_address().value_or(std::string());
    auto known = m_top_documents.find(window.label());
    if (known != m_top_documents.end() && known->second.text == address)
        return known->second.url;
    // A web view whose document is unknown (or has no readable address)
    // accepts no call: the empty address is of no page's origin.
    Url url;
    if (!address.empty()) {
        if (auto parsed = Url::parse(address); !parsed.is_error())
            url = parsed.release_value();
    }
    auto& entry = m_top_documents.insert_or_assign(window.label(), ParsedAddress { std::move(address), std::move(url) }).first->second;
    return entry.url;
}

LocalAssetHandler const& ShellWebViewClient::asset_handler_for(platform::Window& window)
{
    auto it = m_asset_handlers.find(window.label());
    if (it == m_asset_handlers.end()) {
        auto first = Url::parse(window.first_address());
        std::string origin = first.is_error() ? std::string("null") : first.value().origin();
        it = m_asset_handlers.emplace(window.label(), std::make_unique<LocalAssetHandler>(m_assets, origin)).first;
    }
    return *it->second;
}

void ShellWebViewClient::scheme_request(
    platform::Window& window, std::string const& scheme, platform::SchemeRequest request, platform::SchemeResponder respond)
{
    if (scheme == "casement") {
        auto answer = asset_handler_for(window).handle(request.uri);
        respond(platform::SchemeResponse { .status = answer.status, .headers = std::move(answer.headers), .body = std::move(answer.body) });
        return;
    }
    ProtocolRequest protocol_request { .method = std::move(request.method),
        .path = std::move(request.path),
        .headers = {},
        .body = std::move(request.body),
        .read_body = {} };
    if (request.read_body) {
        protocol_request.read_body = [read = std::move(request.read_body)](size_t limit) -> ErrorOr<RawBytes> { return read(limit); };
    }
    for (auto& [name, value] : request.headers)
        protocol_request.headers.insert_or_assign(std::move(name), std::move(value));
    m_bridge->handle_custom_protocol(
        caller_for(window), std::move(protocol_request), [respond = std::move(respond)](ProtocolResponse response) {
            platform::SchemeResponse answer { .status = response.status, .headers = {}, .body = std::move(response.body) };
            for (auto& [name, value] : response.headers)
                answer.headers.emplace_back(name, value);
            respond(std::move(answer));
        });
}

void ShellWebViewClient::message_posted(platform::Window& window, std::string text, std::string document_address)
{
    // A document whose address does not parse cannot be granted anything;
    // its message is dropped like one from a web view that is gone.
    auto address = Url::parse(document_address);
    if (address.is_error())
        return;
    m_bridge->handle_posted_message(caller_for(window), text, address.value());
}

void ShellWebViewClient::call_posted(platform::Window& window, std::string text, std::string document_address, platform::CallReplier reply)
{
    // As for a posted message; the dropped replier gives the null reply.
    // The poster is nearly always the top-level document as the web view
    // last reported it, whose address is parsed already.
    auto caller = caller_for(window);
    auto known = m_top_documents.find(window.label());
    if (caller.top_document_address && known != m_top_documents.end() && known->second.text == document_address)
        return m_bridge->handle_posted_call(caller, text, *caller.top_document_address, std::move(reply));
    auto address = Url::parse(document_address);
    if (address.is_error())
        return;
    m_bridge->handle_posted_call(caller, text, address.value(), std::move(reply));
}

// The engine names the sender: a frame's call is answered in that frame's
// document, never in the top-level document.
void ShellWebViewClient::sender_named_message(platform::Window& window, std::string text, std::string document_address, uint64_t frame)
{
    auto address = Url::parse(document_address);
    if (address.is_error())
        return;
    auto caller = caller_for(window);
    if (frame != platform::kTopDocument)
        caller.page = std::make_shared<WindowScriptSink>(m_backend, window.label(), documents_of(window), m_queued_script_bytes, frame);
    m_bridge->handle_sender_named_message(caller, text, address.value());
}

// A new document starts without listeners: entries of the old one would
// otherwise keep receiving events, and a stale close-requested entry would
// keep cancelling the window's close for a page that no longer listens.
// Scripts still queued for the old document (answers, channel messages,
// events) are dropped with its sink, and so are its parked payloads.
void ShellWebViewClient::forget_document(platform::Window& window)
{
    documents_of(window)->fetch_add(1);
    m_pages.erase(window.label());
    m_events->forget_web_view(window.label());
    m_bridge->parked_payloads()->forget_web_view(window.label());
}

void ShellWebViewClient::page_load_started(platform::Window& window)
{
    forget_document(window);
}

// A dead page process took its document with it: calls still running for
// it are answered into nothing, and the reloaded page starts as any new
// document does.
void ShellWebViewClient::engine_failed(platform::Window& window, platform::EngineFailure const& failure)
{
    using Kind = platform::EngineFailure::Kind;
    if (failure.kind == Kind::PageProcessGone || failure.kind == Kind::BrowserProcessGone)
        forget_document(window);
    m_recovery.engine_failed(window, failure);
}

// When the page listens for close requests aimed at this window, the close
// is handed to it; otherwise the window closes at once.
bool ShellWebViewClient::close_requested(platform::Window& window)
{
    bool handed_to_page = m_events->has_close_requested_listener(window.label());
    m_events->emit_shell_event(shell_event::kCloseRequested, nullptr, ShellEventRule::Window, window.label());
    // A page that hangs must not keep the window open through its listener.
    if (handed_to_page)
        m_recovery.close_handed_to_page(window);
    return handed_to_page;
}

void ShellWebViewClient::window_event(platform::Window& window, platform::WindowEvent const& event)
{
    using Kind = platform::WindowEvent::Kind;
    auto size = [](platform::Size value) {
        return nlohmann::json { { "width", std::lround(value.width) }, { "height", std::lround(value.height) } };
    };
    auto position = [](platform::Position value) { return nlohmann::json { { "x", value.x }, { "y", value.y } }; };
    // Every window holds one web view with the window's own label, so drag
    // events follow the label rule.
    auto emit = [&](std::string_view suffix, nlohmann::json payload, ShellEventRule rule = ShellEventRule::Window) {
        m_events->emit_shell_event(suffix, std::move(payload), rule, window.label());
    };
    switch (event.kind) {
    case Kind::Resized:
        return emit(shell_event::kResize, size(event.size));
    case Kind::Moved:
        return emit(shell_event::kMove, { { "x", std::lround(event.position.x) }, { "y", std::lround(event.position.y) } });
    case Kind::Destroyed:
        emit(shell_event::kDestroyed, nullptr);
        forget_document(window);
        m_top_documents.erase(window.label());
        m_resources->forget_owner(window.label());
        m_recovery.window_destroyed(window.label());
        return;
    case Kind::Focused:
        return emit(shell_event::kFocus, nullptr);
    case Kind::Blurred:
        return emit(shell_event::kBlur, nullptr);
    case Kind::ScaleChanged:
        return emit(shell_event::kScaleChange, { { "scaleFactor", event.scale_factor }, { "size", size(event.size) } });
    case Kind::ThemeChanged:
        return emit(shell_event::kThemeChanged, event.theme == platform::Theme::Dark ? "dark" : "light");
    case Kind::DragEntered:
        return emit(shell_event::kDragEnter, { { "paths", event.paths }, { "position", position(event.position) } }, ShellEventRule::Label);
    case Kind::DragOver:
        return emit(shell_event::kDragOver, { { "position", position(event.position) } }, ShellEventRule::Label);
    case Kind::DragDropped:
        return emit(shell_event::kDragDrop, { { "paths", event.paths }, { "position", position(event.position) } }, ShellEventRule::Label);
    case Kind::DragLeft:
        return emit(shell_event::kDragLeave, nullptr, ShellEventRule::Label);
    }
}

} // namespace casement
