#include "platform/win32/webview2/webview2_request.h"
#include "platform/body_limit.h"
#include "platform/win32/webview2/scheme_address.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"

#include <shlwapi.h>

#include <atomic>

namespace casement::platform {

namespace {

std::string take_engine_text(LPWSTR text)
{
    std::string utf8 = text ? wide_to_utf8(text) : std::string();
    CoTaskMemFree(text);
    return utf8;
}

// Reads at most `limit` bytes; fails, without reading on, once the body
// proves longer.
ErrorOr<std::vector<uint8_t>> read_stream(IStream* stream, size_t limit)
{
    std::vector<uint8_t> bytes;
    if (!stream)
        return bytes;
    STATSTG facts {};
    if (SUCCEEDED(stream->Stat(&facts, STATFLAG_NONAME)) && facts.cbSize.QuadPart > limit)
        return body_over_limit(limit);
    uint8_t chunk[16384];
    for (;;) {
        ULONG read = 0;
        HRESULT result = stream->Read(chunk, sizeof(chunk), &read);
        if (bytes.size() + read > limit)
            return body_over_limit(limit);
        bytes.insert(bytes.end(), chunk, chunk + read);
        if (FAILED(result) || result == S_FALSE || read == 0)
            break;
    }
    return bytes;
}

char const* reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    default:
        return "";
    }
}

// Hands the answer to the engine; main thread only.
void complete(ICoreWebView2Environment* environment, ICoreWebView2WebResourceRequestedEventArgs* arguments, ICoreWebView2Deferral* deferral,
    SchemeResponse const& answer)
{
    ComPtr<IStream> body;
    body.Attach(SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size())));
    auto reason = utf8_to_wide(reason_phrase(answer.status)).value_or(L"");
    auto headers = utf8_to_wide(engine_header_block(answer.headers)).value_or(L"");
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (environment
        && SUCCEEDED(environment->CreateWebResourceResponse(body.Get(), answer.status, reason.c_str(), headers.c_str(), &response)))
        arguments->put_Response(response.Get());
    else
        refuse_request(environment, arguments, 500);
    deferral->Complete();
}

class DeferredRequest {
public:
    DeferredRequest(Win32Backend& backend, std::shared_ptr<bool const> engine_alive, ComPtr<ICoreWebView2Environment> environment,
        ComPtr<ICoreWebView2WebResourceRequestedEventArgs> arguments, ComPtr<ICoreWebView2Deferral> deferral)
        : m_backend(backend)
        , m_main_thread(GetCurrentThreadId())
        , m_engine_alive(std::move(engine_alive))
        , m_environment(std::move(environment))
        , m_arguments(std::move(arguments))
        , m_deferral(std::move(deferral))
    {
    }

    ~DeferredRequest()
    {
        if (!m_answered.exchange(true))
            finish(SchemeResponse { .status = 500, .headers = {}, .body = {} });
    }

    void answer(SchemeResponse response)
    {
        if (!m_answered.exchange(true))
            finish(std::move(response));
    }

private:
    // The engine's objects are used and released on the main thread only.
    void finish(SchemeResponse response)
    {
        if (GetCurrentThreadId() == m_main_thread) {
            if (*m_engine_alive)
                complete(m_environment.Get(), m_arguments.Get(), m_deferral.Get(), response);
            m_environment.Reset();
            m_arguments.Reset();
            m_deferral.Reset();
            return;
        }
        m_backend.post_to_main([alive = m_engine_alive, environment = std::move(m_environment), arguments = std::move(m_arguments),
                                   deferral = std::move(m_deferral), response = std::move(response)] {
            if (*alive)
                complete(environment.Get(), arguments.Get(), deferral.Get(), response);
        });
    }

    Win32Backend& m_backend;
    DWORD m_main_thread;
    std::shared_ptr<bool const> m_engine_alive;
    std::atomic<bool> m_answered { false };
    ComPtr<ICoreWebView2Environment> m_environment;
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> m_arguments;
    ComPtr<ICoreWebView2Deferral> m_deferral;
};

} // namespace

bool handed_over_whole(EngineRequest const& read)
{
    if (read.request.method != "POST")
        return true;
    bool has_origin = false;
    for (auto const& [name, value] : read.request.headers)
        has_origin = has_origin || (name.size() == 6 && _stricmp(name.c_str(), "Origin") == 0);
    return has_origin && !read.content_missing;
}

void refuse_request(ICoreWebView2Environment* environment, ICoreWebView2WebResourceRequestedEventArgs* arguments, int status)
{
    auto reason = utf8_to_wide(reason_phrase(status)).value_or(L"");
    ComPtr<ICoreWebView2WebResourceResponse> response;
    if (environment && SUCCEEDED(environment->CreateWebResourceResponse(nullptr, status, reason.c_str(), L"", &response)))
        arguments->put_Response(response.Get());
}

std::string engine_header_block(std::vector<std::pair<std::string, std::string>> const& headers)
{
    std::string block;
    for (auto const& [name, value] : headers) {
        if (!block.empty())
            block += "\r\n";
        block += name + ": " + value;
    }
    return block;
}

std::optional<EngineRequest> read_engine_request(
    ICoreWebView2WebResourceRequest* request, std::vector<std::string> const& schemes, bool https)
{
    LPWSTR engine_uri = nullptr;
    if (!request || FAILED(request->get_Uri(&engine_uri)))
        return std::nullopt;
    auto address = scheme_address(take_engine_text(engine_uri), schemes, https);
    if (!address)
        return std::nullopt;

    EngineRequest read;
    read.scheme = address->scheme;
    read.request.uri = std::move(address->canonical_uri);
    read.request.path = std::move(address->path);
    LPWSTR method = nullptr;
    read.request.method = SUCCEEDED(request->get_Method(&method)) ? take_engine_text(method) : std::string("GET");

    ComPtr<ICoreWebView2HttpRequestHeaders> headers;
    ComPtr<ICoreWebView2HttpHeadersCollectionIterator> iterator;
    if (SUCCEEDED(request->get_Headers(&headers)) && headers && SUCCEEDED(headers->GetIterator(&iterator)) && iterator) {
        BOOL has_current = FALSE;
        while (SUCCEEDED(iterator->get_HasCurrentHeader(&has_current)) && has_current) {
            LPWSTR name = nullptr;
            LPWSTR value = nullptr;
            if (SUCCEEDED(iterator->GetCurrentHeader(&name, &value)))
                read.request.headers.emplace_back(take_engine_text(name), take_engine_text(value));
            BOOL has_next = FALSE;
            if (FAILED(iterator->MoveNext(&has_next)) || !has_next)
                break;
        }
    }

    // Read only if the shell asks, once it has accepted the headers.
    ComPtr<IStream> content;
    if (SUCCEEDED(request->get_Content(&content)) && content) {
        read.request.read_body = [content = std::move(content)](size_t limit) mutable {
            auto body = read_stream(content.Get(), limit);
            content.Reset();
            return body;
        };
    } else
        read.content_missing = true;
    return read;
}

SchemeResponder deferred_responder(Win32Backend& backend, std::shared_ptr<bool const> engine_alive,
    ComPtr<ICoreWebView2Environment> environment, ComPtr<ICoreWebView2WebResourceRequestedEventArgs> arguments,
    ComPtr<ICoreWebView2Deferral> deferral)
{
    auto request = std::make_shared<DeferredRequest>(
        backend, std::move(engine_alive), std::move(environment), std::move(arguments), std::move(deferral));
    return [request](SchemeResponse response) { request->answer(std::move(response)); };
}

} // namespace casement::platform
