#include "bridge/custom_protocol.h"

#include "base/percent_encoding.h"
#include "bridge/channel/decimal_u32.h"
#include "bridge/json_reading.h"
#include "bridge/media_type.h"
#include "bridge/utf8_lossy.h"
#include "bridge/wire_names.h"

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

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && !HeaderNameLess {}(a, b) && !HeaderNameLess {}(b, a);
}

std::string_view trim_whitespace(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view string_view_of(RawBytes const& bytes)
{
    return { reinterpret_cast<char const*>(bytes.data()), bytes.size() };
}

// A header that must be present and readable as text.
ErrorOr<std::string_view> text_header(HeaderMap const& headers, std::string_view name, std::string_view role)
{
    auto it = headers.find(name);
    if (it == headers.end())
        return Error("missing " + std::string(name) + " header");
    if (!is_visible_ascii(it->second))
        return Error(std::string(role) + " header value must be a string");
    return std::string_view(it->second);
}

ErrorOr<CallbackId> callback_header(HeaderMap const& headers, std::string_view name, std::string_view role)
{
    auto text = TRY(text_header(headers, name, role));
    auto id = parse_u32_decimal(text);
    if (!id)
        return Error(std::string(role) + " header value must be a numeric string");
    return *id;
}

// The content type the body is read as; an absent or unreadable header
// means raw bytes.
ErrorOr<std::string_view> content_type(HeaderMap const& headers)
{
    auto it = headers.find("Content-Type");
    if (it == headers.end() || !is_visible_ascii(it->second))
        return kOctetStream;
    std::string_view value = trim_whitespace(it->second);
    if (MediaType::parse(value).is_error())
        return Error("unknown content type");
    return value;
}

// Parameters take part in the comparison: "application/json; charset=utf-8"
// is neither accepted type.
ErrorOr<InvocationBody> body_of(std::string_view type, RawBytes&& body)
{
    if (equals_ignoring_ascii_case(type, kOctetStream))
        return InvocationBody(std::move(body));
    if (equals_ignoring_ascii_case(type, kJson)) {
        if (body.empty())
            return InvocationBody(nlohmann::json::object());
        auto value = TRY(read_json(string_view_of(body)));
        return InvocationBody(std::move(value));
    }
    return Error("content type " + std::string(type) + " is not implemented");
}

// Every answer of the endpoint may be read by pages of any origin, the
// response-kind header included.
ProtocolResponse response(int status, std::optional<std::string_view> type, RawBytes body)
{
    ProtocolResponse response;
    response.status = status;
    response.headers.emplace("Access-Control-Allow-Origin", "*");
    response.headers.emplace("Access-Control-Expose-Headers", kResponseKindHeader);
    if (type)
        response.headers.emplace("Content-Type", *type);
    response.body = std::move(body);
    return response;
}

RawBytes bytes_of(std::string_view text)
{
    return RawBytes(text.begin(), text.end());
}

} // namespace

ErrorOr<InvocationRequest> decode_custom_protocol_request(ProtocolRequest&& protocol_request)
{
    HeaderMap const& headers = protocol_request.headers;
    InvocationRequest request;

    std::string_view path = protocol_request.path;
    if (!path.empty())
        path.remove_prefix(1);
    request.command_key = utf8_lossy(percent_decode(path));

    auto type = TRY(content_type(headers));
    request.presented_key = TRY(text_header(headers, kInvokeKeyHeader, "invoke key"));

    auto origin_text = TRY([&]() -> ErrorOr<std::string_view> {
        auto it = headers.find("Origin");
        if (it == headers.end())
            return Error("missing Origin header");
        if (!is_visible_ascii(it->second))
            return Error("Origin header value must be a string");
        return std::string_view(it->second);
    }());
    auto origin = Url::parse(origin_text);
    if (origin.is_error())
        return Error("Origin header is not a valid URL");
    request.requesting_address = origin.release_value();

    request.callback = TRY(callback_header(headers, kCallbackHeader, "callback"));
    request.error = TRY(callback_header(headers, kErrorCallbackHeader, "error"));
    // `type` may point into the headers, so the body is read before they move.
    request.body = TRY(body_of(type, std::move(protocol_request.body)));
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

ProtocolResponse request_failure_response(std::string_view message)
{
    return response(500, kTextPlain, bytes_of(message));
}

ProtocolResponse invocation_response(InvocationResult result)
{
    switch (result.kind()) {
    case InvocationResult::Kind::Json: {
        auto answer = response(200, kJson, bytes_of(result.json_text()));
        answer.headers.emplace(kResponseKindHeader, "ok");
        return answer;
    }
    case InvocationResult::Kind::Bytes: {
        auto answer = response(200, kOctetStream, result.release_bytes());
        answer.headers.emplace(kResponseKindHeader, "ok");
        return answer;
    }
    case InvocationResult::Kind::Failure:
        break;
    }
    auto answer = response(200, kJson, bytes_of(write_json(result.failure_value())));
    answer.headers.emplace(kResponseKindHeader, "error");
    return answer;
}

} // namespace casement
