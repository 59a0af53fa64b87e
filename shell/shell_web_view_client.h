#pragma once

// Routes the traffic of every web view: the command endpoint ("ipc") and
// posted messages to the page bridge, the local origin ("casement") to the
// embedded assets.

#include "base/byte_budget.h"
#include "bridge/modules/event/listener_table.h"
#include "bridge/dispatch/page_bridge.h"
#include "bridge/resources/resource_table.h"
#include "context/assets/local_asset_handler.h"
#include "platform/platform.h"
#include "shell/engine_recovery.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

namespace casement {

class ShellWebViewClient final : public platform::WebViewClient {
public:
    ShellWebViewClient(platform::Backend&, std::shared_ptr<PageBridge>, std::shared_ptr<EventListeners>, std::shared_ptr<ResourceTable>,
        AssetStore const&, std::string program_name);

    void scheme_request(platform::Window&, std::string const& scheme, platform::SchemeRequest, platform::SchemeResponder) override;
    void message_posted(platform::Window&, std::string text, std::string document_address) override;
    void call_posted(platform::Window&, std::string text, std::string document_address, platform::CallReplier) override;
    void sender_named_message(platform::Window&, std::string text, std::string document_address, uint64_t frame) override;
    void page_load_started(platform::Window&) override;
    bool close_requested(platform::Window&) override;
    void window_event(platform::Window&, platform::WindowEvent const&) override;
    void engine_failed(platform::Window&, platform::EngineFailure const&) override;

private:
    // Lets go of everything of the document the web view showed: its
    // pending answers and events, listeners, channels and parked payloads.
    void forget_document(platform::Window&);
    CallerContext caller_for(platform::Window&);
    // The web view's top-level document address, parsed; empty when unknown
    // or unreadable.
    Url const& top_document_of(platform::Window&);
    // The count of documents the web view has shown, shared with its sinks.
    std::shared_ptr<std::atomic<uint64_t>> const& documents_of(platform::Window&);
    LocalAssetHandler const& asset_handler_for(platform::Window&);

    platform::Backend& m_backend;
    std::shared_ptr<PageBridge> m_bridge;
    std::shared_ptr<EventListeners> m_events;
    std::shared_ptr<ResourceTable> m_resources;
    AssetStore const& m_assets;
    // Per web view, the sink of its current document: listeners and channels
    // hold on to the page through it. A new document gets a new sink.
    std::map<std::string, std::shared_ptr<PageScriptSink>, std::less<>> m_pages;
    std::map<std::string, std::shared_ptr<std::atomic<uint64_t>>, std::less<>> m_documents;
    // The bytes of scripts queued for each web view, across its documents.
    std::shared_ptr<ByteBudgets> m_queued_script_bytes { ByteBudgets::create(kMaxQueuedScriptBytesPerWebView) };
    // Per web view, its top-level document address as last read and parsed:
    // every call is judged by it, and parsing it anew for each would cost
    // more than the rest of the check.
    struct ParsedAddress {
        std::string text;
        Url url;
    };
    std::map<std::string, ParsedAddress, std::less<>> m_top_documents;
    // Per web view, fixed from its first address.
    std::map<std::string, std::unique_ptr<LocalAssetHandler>, std::less<>> m_asset_handlers;
    EngineRecovery m_recovery;
};

} // namespace casement
