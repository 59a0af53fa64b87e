// A custom-protocol request as the page's network stack delivers it. The
// input is an HTTP-like text: the request path on the first line, then
// "Name: value" header lines up to an empty line, then the body. Values are
// taken byte for byte, so a header may hold any byte but a line break.

#include "bridge/transport/custom_protocol.h"
#include "bridge/transport/origin_address_cache.h"
#include "text_input.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    casement::fuzz::TextInput input(data, size);
    casement::ProtocolRequest request;
    request.method = "POST";
    request.path = std::string(input.line());
    while (!input.empty()) {
        auto line = input.line();
        if (line.empty())
            break;
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        auto value = line.substr(colon + 1);
        if (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        request.headers[std::string(line.substr(0, colon))] = std::string(value);
    }
    request.body.assign(input.rest().begin(), input.rest().end());

    // Once through the cache of "Origin" values, once without it: both
    // roads must decode alike.
    static casement::OriginAddressCache origins;
    auto copy = request;
    auto cached = casement::decode_custom_protocol_request(std::move(copy), &origins);
    auto uncached = casement::decode_custom_protocol_request(std::move(request));
    if (cached.is_error() != uncached.is_error())
        __builtin_trap();
    if (cached.is_error())
        (void)casement::request_failure_response(cached.error().message());
    return 0;
}
