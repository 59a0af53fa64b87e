#pragma once

#include "platform/win32/webview2/webview2_sdk.h"

#include <optional>
#include <string>

namespace casement::platform {

// A web message as the engine hands it over: its text and the address of
// the document that posted it, which the engine names and a page cannot
// choose.
struct WebMessage {
    std::string text;
    std::string document_address;
};

// Nothing for a message that is not a string: none of the bridge's.
std::optional<WebMessage> read_web_message(ICoreWebView2WebMessageReceivedEventArgs*);

} // namespace casement::platform
