#include "context/scripts/endpoint_scripts.h"

#include "context/scripts/split_template.h"
#include "page/embedded_page_scripts.h"

namespace casement {

std::string relay_script(std::string_view invocation_key, size_t limit)
{
    static SplitTemplate const relay = SplitTemplate::of_embedded(page_scripts::relay(), { "invoke_key", "limit" });
    // The key's Z85 text holds no quote or backslash.
    std::string key_literal = "'" + std::string(invocation_key) + "'";
    return relay.fill({ key_literal, std::to_string(limit) });
}

std::string relayed_message_endpoint_script(size_t limit)
{
    static SplitTemplate const endpoint = SplitTemplate::of_embedded(page_scripts::relayed_message_endpoint(), { "limit" });
    return endpoint.fill({ std::to_string(limit) });
}

std::string_view engine_message_endpoint_script()
{
    return page_scripts::engine_message_endpoint();
}

std::string_view file_drop_forwarder_script()
{
    return page_scripts::file_drop_forwarder();
}

} // namespace casement
