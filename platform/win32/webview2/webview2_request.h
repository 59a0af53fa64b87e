#pragma once

#include "platform/win32/webview2/webview2_sdk.h"
#include "platform/platform.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace casement::platform {

class Win32Backend;

struct EngineRequest {
    std::string scheme;
    SchemeRequest request;
    // The engine handed over no content: the request had no body, or its
    // body did not reach the handler (as after a preflight), which cannot be
    // told apart.
    bool content_missing { false };
};

// What the shell needs of a request the engine routed to one of `schemes`
// (method, address in the scheme's own form, path, headers, body); nothing
// for an address that is not one of them.
std::optional<EngineRequest> read_engine_request(ICoreWebView2WebResourceRequest*, std::vector<std::string> const& schemes, bool https);

// A responder that completes the engine's deferred request on the main
// thread, exactly once: with the shell's answer, or, when the shell lets go
// of the responder without answering, with an empty 500 answer, so that no
// request is left open. Once `engine_alive` is false (the engine's browser
// process exited, and the request with it), nothing is handed over.
SchemeResponder deferred_responder(Win32Backend&, std::shared_ptr<bool const> engine_alive, ComPtr<ICoreWebView2Environment>,
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs>, ComPtr<ICoreWebView2Deferral>);

// Whether the engine handed over all a call needs to be judged and run: a
// POST must carry the Origin the engine sets and its body. The engine may
// add headers only after its handlers ran, and may hand a POST over without
// its body; such a request is refused (unreadable_refusal), never completed
// from what the page itself sends.
bool handed_over_whole(EngineRequest const&);

// Puts a response on a request at once: `status`, no content, and no header
// at all, so that no page of another origin can read it (its fetch
// rejects; the page bridge then sends its calls through the message
// channel). Every request the host's filters route to it gets a response:
// one left without would go on to the network.
void refuse_request(ICoreWebView2Environment*, ICoreWebView2WebResourceRequestedEventArgs*, int status);

// The engine's header block: "Name: value" lines joined by CR LF.
std::string engine_header_block(std::vector<std::pair<std::string, std::string>> const& headers);

} // namespace casement::platform
