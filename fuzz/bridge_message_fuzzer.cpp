// A page call posted through the web view's message channel: one JSON text.

#include "bridge/transport/bridge_message.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto message = casement::BridgeMessage::parse(text);
    if (message.is_error())
        (void)casement::console_error_script(message.error().message());
    return 0;
}
