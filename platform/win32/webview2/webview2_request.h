#pragma once

#include "platform/win32/webview2/webview2_sdk.h"
#include "platform/platform.h"

#include <optional>
#include <string>
#include <vector>

namespace casement::platform {

class Win32Backend;

struct EngineRequest {
    std::string scheme;
    SchemeRequest request;
};

// What the shell needs of a request the engine routed to one of `schemes`
// (method, address in the scheme's own form, path, headers, body); nothing
// for an address that is not one of them.
std::optional<EngineRequest> read_engine_request(ICoreWebView2WebResourceRequest*, std::vector<std::string> const& schemes, bool https);

// A responder that completes the engine's deferred request on the main
// thread, exactly once: with the shell's answer, or, when the shell lets go
// of the responder without answering, with an empty 500 answer, so that no
// request is left open.
SchemeResponder deferred_responder(
    Win32Backend&, ComPtr<ICoreWebView2Environment>, ComPtr<ICoreWebView2WebResourceRequestedEventArgs>, ComPtr<ICoreWebView2Deferral>);

// The engine's header block: "Name: value" lines joined by CR LF.
std::string engine_header_block(std::vector<std::pair<std::string, std::string>> const& headers);

} // namespace casement::platform
