#include "bridge/transport/custom_protocol.h"
#include "platform/body_limit.h"

#include "base/ascii.h"

#include "base/percent_encoding.h"
#include "base/decimal_u32.h"
#include "bridge/dispatch/json_reading.h"
#include "base/media_type.h"
#include "base/utf8.h"
#include "bridge/transport/wire_names.h"

#include <algorithm>
#include <optional>

namespace casement {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";
constexpr std::string_view kTextPlain = "text/plain";

// A header value the endpoint can read as text: tab and bytes 32 to 126.
bool is_visible_ascii(std::string_view value)
{
    return std::all_of(value.begin(), value.end(), [](char c) { return c == '\t' || (c >= 32 && c <= 126); });
}

std::string_view trim_whitespace(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Media type names compare without regard to ASCII letter case; the page
// sends them as written here, which the exact comparison settles at once.
bool same_type(std::string_view a, std::string_view b)
{
    return a == b || equals_ignoring_ascii_case(a, b);
}

std::string_view string_view_of(RawBytes const& bytes)
{
    return { reinterpret_cast<char const*>(bytes.data()), bytes.size() };
}

// The headers decoding reads, found in one pass over the request's headers.
// The five names differ in length, so each header is compared with at most
// one of them.
struct DecodingHeaders {
    std::string const* content_type { nullptr };
    std::string const* invoke_key { nullptr };
    std::string const* origin { nullptr };
    std::string const* callback { nullptr };
    std::string const* error_callback { nullptr };

    explicit DecodingHeaders(HeaderMap const& headers)
    {
        static_assert(kInvokeKeyHeader.size() == 19 && kCallbackHeader.size() == 17 && kErrorCallbackHeader.size() == 14);
        for (auto const& [name, value] : headers) {
            auto read = [&](std::string const*& slot, std::string_view wanted) {
                if (header_names_equal(name, wanted))
                    slot = &value;
            };
            switch (name.size()) {
            case 6:
                read(origin, "Origin");
                break;
            case 12:
                read(content_type, "Content-Type");
                break;
            case 14:
                read(error_callback, kErrorCallbackHeader);
                break;
            case 17:
                read(callback, kCallbackHeader);
                break;
            case 19:
                read(invoke_key, kInvokeKeyHeader);
                break;
            default:
                break;
            }
        }
    }
};

// A header that must be present and readable as text.
ErrorOr<std::string_view> text_header(std::string const* value, std::string_view name, std::string_view role)
{
    if (!value)
        return Error::invalid_input("missing " + std::string(name) + " header");
    if (!is_visible_ascii(*value))
        return Error::invalid_input(std::string(role) + " header value must be a string");
    return std::string_view(*value);
}

ErrorOr<CallbackId> callback_header(std::string const* value, std::string_view name, std::string_view role)
{
    auto text = TRY(text_header(value, name, role));
    auto id = parse_u32_decimal(text);
    if (!id)
        return Error::invalid_input(std::string(role) + " header value must be a numeric string");
    return *id;
}

// The content type the body is read as; an absent or unreadable header
// means raw bytes.
ErrorOr<std::string_view> content_type(std::string const* header)
{
    if (!header || !is_visible_ascii(*header))
        return kOctetStream;
    std::string_view value = trim_whitespace(*header);
    // The two types the page sends need no parsing.
    if (same_type(value, kJson) || same_type(value, kOctetStream))
        return value;
    if (MediaType::parse(value).is_error())
        return Error::invalid_input("unknown content type");
    return value;
}

// Parameters take part in the comparison: "application/json; charset=utf-8"
// is neither accepted type.
ErrorOr<InvocationBody> body_of(std::string_view type, RawBytes&& body)
{
    if (same_type(type, kOctetStream))
        return InvocationBody(std::move(body));
    if (same_type(type, kJson)) {
        // An empty body, and the payload of a call without arguments.
        if (body.empty() || string_view_of(body) == "{}")
            return InvocationBody(nlohmann::json::object());
        auto value = TRY(read_json(string_view_of(body)));
        return InvocationBody(std::move(value));
    }
    return Error::invalid_input("content type " + std::string(type) + " is not implemented");
}

// Every answer of the endpoint may be read by pages of any origin, the
// response-kind header included.
ProtocolResponse response(int status, std::optional<std::string_view> type, RawBytes body, std::optional<std::string_view> kind = {})
{
    // Inserted in the map's order, each after the one before, so no
    // insertion has to search.
    ProtocolResponse response;
    response.status = status;
    response.headers.emplace_hint(response.headers.end(), "Access-Control-Allow-Origin", "*");
    response.headers.emplace_hint(response.headers.end(), "Access-Control-Expose-Headers", kResponseKindHeader);
    if (kind)
        response.headers.emplace_hint(response.headers.end(), kResponseKindHeader, *kind);
    if (type)
        response.headers.emplace_hint(response.headers.end(), "Content-Type", *type);
    response.body = std::move(body);
    return response;
}

RawBytes bytes_of(std::string_view text)
{
    return RawBytes(text.begin(), text.end());
}

} // namespace

Error body_too_large()
{
    return platform::body_over_limit(kMaxRequestBodyBytes);
}

ErrorOr<InvocationRequest> decode_custom_protocol_request(ProtocolRequest&& protocol_request, OriginAddressCache* origins)
{
    DecodingHeaders headers(protocol_request.headers);
    InvocationRequest request;

    std::string_view path = protocol_request.path;
    if (!path.empty())
        path.remove_prefix(1);
    request.command_key = utf8_lossy(percent_decode(path));

    auto type = TRY(content_type(headers.content_type));
    request.presented_key = TRY(text_header(headers.invoke_key, kInvokeKeyHeader, "invoke key"));

    if (!headers.origin)
        return Error::invalid_input("missing Origin header");
    if (!is_visible_ascii(*headers.origin))
        return Error::invalid_input("Origin header value must be a string");
    auto origin = origins ? origins->parse(*headers.origin) : Url::parse(*headers.origin);
    if (origin.is_error())
        return Error::invalid_input("Origin header is not a valid URL");
    request.requesting_address = std::move(origin.value());

    request.callback = TRY(callback_header(headers.callback, kCallbackHeader, "callback"));
    request.error = TRY(callback_header(headers.error_callback, kErrorCallbackHeader, "error"));
    // `type` may point into the headers, so the body is read before they move.
    RawBytes body = protocol_request.read_body ? TRY(protocol_request.read_body(kMaxRequestBodyBytes)) : std::move(protocol_request.body);
    if (body.size() > kMaxRequestBodyBytes)
        return body_too_large();
    request.body = TRY(body_of(type, std::move(body)));
    request.headers = std::move(protocol_request.headers);
    return request;
}

ProtocolResponse preflight_response()
{
    auto answer = response(200, std::nullopt, {});
    answer.headers.emplace("Access-Control-Allow-Headers", "*");
    return answer;
}

ProtocolResponse method_not_allowed_response()
{
    return response(405, kTextPlain, bytes_of("only POST and OPTIONS are allowed"));
}

ProtocolResponse key_mismatch_response()
{
    return response(403, kTextPlain, {});
}

ProtocolResponse request_failure_response(std::string_view message)
{
    return response(500, kTextPlain, bytes_of(message));
}

ProtocolResponse invocation_response(InvocationResult result)
{
    switch (result.kind()) {
    case InvocationResult::Kind::Json:
        return response(200, kJson, bytes_of(result.json_text()), "ok");
    case InvocationResult::Kind::Bytes:
        return response(200, kOctetStream, result.release_bytes(), "ok");
    case InvocationResult::Kind::Failure:
        break;
    }
    return response(200, kJson, bytes_of(write_json(result.failure_value())), "error");
}

} // namespace casement
