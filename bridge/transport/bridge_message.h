#pragma once

// The message transport: a page call posted as one JSON text through the web
// view's message channel, read into a BridgeMessage. A message that cannot be
// read is reported to the page's console with the reader's error text.

#include "base/error.h"
#include "bridge/dispatch/invocation.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace casement {

struct BridgeMessage {
    std::string command_key;
    CallbackId callback { 0 };
    CallbackId error { 0 };
    nlohmann::json payload;
    // From "options": extra request headers, and whether the page posts
    // because the custom protocol failed. Absent or null options mean none
    // and false.
    HeaderMap headers;
    bool custom_protocol_ipc_blocked { false };
    std::string presented_key;

    // Without `key_expected` (a channel whose sender the engine names), the
    // key field is neither needed nor read.
    static ErrorOr<BridgeMessage> parse(std::string_view text, bool key_expected = true);
};

// The script that shows a reading failure in the page's console.
std::string console_error_script(std::string_view message);

} // namespace casement
