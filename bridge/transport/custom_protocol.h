#pragma once

// The custom-protocol transport: page calls arrive as HTTP-style POST
// requests to the "ipc" scheme and are answered on the same request. This
// file holds the platform-neutral request and response, the decoding of a
// request into an InvocationRequest, and the responses the endpoint gives.

#include "base/error.h"
#include "bridge/dispatch/invocation.h"
#include "bridge/transport/origin_address_cache.h"
#include "platform/platform.h"

#include <functional>

#include <string>
#include <string_view>

namespace casement {

// Reads a request's body, failing once it proves longer than the limit.
using ProtocolBodyReader = std::function<ErrorOr<RawBytes>(size_t limit)>;

// The largest request body the endpoint reads.
inline constexpr size_t kMaxRequestBodyBytes = platform::kMaxPageMessageBytes;

struct ProtocolRequest {
    std::string method;
    // The request path as sent, e.g. "/plugin%3Aapp%7Cversion".
    std::string path;
    HeaderMap headers;
    // The body as read, or, when `read_body` is set, read only once the
    // headers have been decoded.
    RawBytes body;
    ProtocolBodyReader read_body;
};

struct ProtocolResponse {
    int status { 200 };
    HeaderMap headers;
    RawBytes body;
};

// Decodes a POST in a fixed order (command key, content type, invocation
// key, Origin, callback id, error callback id, body), stopping at the first
// failure. A body longer than kMaxRequestBodyBytes fails. The headers are moved into the result. `origins`, when given,
// spares reading the same "Origin" value again.
ErrorOr<InvocationRequest> decode_custom_protocol_request(ProtocolRequest&&, OriginAddressCache* origins = nullptr);

// The failure of a body longer than kMaxRequestBodyBytes.
Error body_too_large();

// The answer to OPTIONS: 200, empty, every header allowed.
ProtocolResponse preflight_response();
// The answer to methods other than POST and OPTIONS.
ProtocolResponse method_not_allowed_response();
// The answer to a request whose invocation key is wrong: 403 with an empty
// body and no response-kind header, which the page bridge treats as no
// answer at all, so the request is finished while the call stays unsettled.
ProtocolResponse key_mismatch_response();
// 500 with a plain-text message: a request that could not be decoded, or a
// web view that is gone.
ProtocolResponse request_failure_response(std::string_view message);
// 200 with the response-kind header telling success from failure.
ProtocolResponse invocation_response(InvocationResult);

} // namespace casement
