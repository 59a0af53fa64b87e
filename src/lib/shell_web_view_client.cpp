/*
 * Connects web view events to the two parts that answer them. Requests on the casement scheme go
 * to a local asset handler kept per window label, while other schemes and posted messages go to
 * the bridge together with a description of the caller. The bridge answers a scheme request
 * through a callback; for a posted message it has the script sink in the caller to reach the page.
 */
#include "src/lib/shell_web_view_client.h"
#include "src/lib/window_script_sink.h"

namespace casement {

ShellWebViewClient::ShellWebViewClient(platform::Backend& backend, std::shared_ptr<PageBridge> bridge, AssetStore const& assets)
    : m_backend(backend)
    , m_bridge(std::move(bridge))
    , m_assets(assets)
{
}

// Each call makes a new sink, so callers do not share one even when they come from the same
// window.
CallerContext ShellWebViewClient::caller_for(platform::Window& window)
{
    // The window and its one web view share the label.
    return CallerContext {
        .window_label = window.label(),
        .webview_label = window.label(),
        .page = std::make_shared<WindowScriptSink>(m_backend, window.label()),
        .webview_exists = true,
    };
}

// The first request under a label creates its handler, and later ones reuse it with the origin
// found then. The map holds pointers, so the returned reference survives the insertion of other
// handlers.
LocalAssetHandler const& ShellWebViewClient::asset_handler_for(platform::Window& window)
{
    auto it = m_asset_handlers.find(window.label());
    if (it == m_asset_handlers.end()) {
        auto first = Url::parse(window.first_address());
        // A first address that does not parse gives the origin "null", the text browsers use for
        // an opaque origin, so a handler exists in every case.
        std::string origin = first.is_error() ? std::string("null") : first.value().origin();
        it = m_asset_handlers.emplace(window.label(), std::make_unique<LocalAssetHandler>(m_assets, origin)).first;
    }
    return *it->second;
}

void ShellWebViewClient::scheme_request(platform::Window& window, std::string const& scheme, platform::SchemeRequest request,
    platform::SchemeResponder respond)
{
    // Assets are answered before this call returns, without involving the bridge or its grants.
    if (scheme == "casement") {
        auto answer = asset_handler_for(window).handle(request.uri);
        respond(platform::SchemeResponse { .status = answer.status, .headers = std::move(answer.headers), .body = std::move(answer.body) });
        return;
    }
    ProtocolRequest protocol_request { .method = std::move(request.method), .path = std::move(request.path), .headers = {}, .body = std::move(request.body) };
    // When a name repeats, the last value wins: values a and then b under one name leave b.
    for (auto& [name, value] : request.headers)
        protocol_request.headers.insert_or_assign(std::move(name), std::move(value));
    // The responder moves into the callback, so the bridge may answer after this function has
    // returned and its locals are gone.
    m_bridge->handle_custom_protocol(caller_for(window), std::move(protocol_request), [respond = std::move(respond)](ProtocolResponse response) {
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
    // The address decides which grants can apply, so it is checked before a caller is built.
    if (address.is_error())
        return;
    m_bridge->handle_posted_message(caller_for(window), text, address.value());
}

} // namespace casement
