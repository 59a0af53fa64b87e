// The scripted engine's loader entry points and its scenario: a list of
// steps, read from the file that CASEMENT_SCRIPTED_ENGINE_SCENARIO names,
// played on the host's main thread once the host has loaded its page. Every
// call the host makes and every answer it gives goes to the log that
// CASEMENT_SCRIPTED_ENGINE_LOG names, one JSON object a line.
//
// Steps (strings may hold "{key}", the invocation key the host installed):
//   {"request": {"method", "uri", "headers": {name: value}, "body", "keep",
//                "source", "cors", "content"}}
//       a web resource request; logs the host's response once complete, and
//       keeps its JSON body under the name "keep" gives: "{name.N}" in later
//       steps stands for its element N. The headers are exactly those the
//       engine hands over: a step without "Origin" plays a request whose
//       Origin the network stack adds only later.
//       "source" says where it comes from (see source_kind_of; "top" when
//       left out): a request no filter sees, or one the host's handler lets
//       go without a response, reaches the network, logged as "network"
//       with its headers.
//       "cors": the origin of the page whose fetch this is. The engine then
//       sends the preflight itself first when the request needs one
//       ("preflight": its answer and whether it fails the fetch), and logs
//       whether the page's fetch would reject ("fetch").
//       "content": "lost" hands the body over as no content at all (a null
//       get_Content), as the engine can for a POST after its preflight.
//       "then": a step played right after the host's handler returned,
//       before anything the handler posted to the main loop has run (say,
//       the browser process exiting with the request in flight).
//   {"message": {"source", "text"}}   a web message from the top document
//   {"frame": ...}, {"frame_navigate": ...}, {"frame_message": ...},
//   {"frame_destroy": id}   the top document's iframes (engine_frames.h)
//   {"drop": {"paths": [...] or "link": address, "x", "y", "leave"}}
//       files (or a link) dragged from outside over the engine's window
//       (through whichever OLE target the window or its parents have) and
//       dropped, or taken away again when "leave" is true
//   {"drag_in_page": {"text", "x", "y"}}   text dragged inside the page
//   {"menu": text}   clicks the window menu's item whose text starts so
//   {"window_open": {"uri", "user"}}   the page asks for a new window
//       (window.open, a link to another target); logs the host's choice
//   {"accelerator": {"key": virtual key, "control": bool}}   a key pressed
//       in the web view
//   {"download": {"suggested": path}}   a download starts, with the engine's
//       suggested path; logs the path and the choices the host made
//   {"navigate": {"uri", "commits": bool, "after": milliseconds}}
//       the page navigates its top-level document: NavigationStarting now,
//       the commit of a new document (or, when "commits" is false, the end
//       of a navigation that made none, such as a download) `after` later;
//       the steps go on meanwhile. Documents are numbered from 1 in the log
//       ("content_loading", and "execute": the document a script runs in)
//   {"process_failed": {"kind", "reason", "exit_code", "description"}}
//       a process of the engine failed: "kind" is "browser_exited",
//       "render_exited", "render_unresponsive", "frame_render_exited",
//       "utility_exited", "sandbox_helper_exited", "gpu_exited",
//       "ppapi_plugin_exited", "ppapi_broker_exited" or "unknown_exited";
//       "reason" is "unexpected", "unresponsive", "terminated", "crashed",
//       "launch_failed", "out_of_memory" or "profile_deleted". After
//       "browser_exited" every object of the engine is dead (see
//       browser_process) and the steps wait until the host has a new web
//       view that has loaded a page; after "render_exited" the engine loads
//       its error page in place of the document
//   {"hang": {"unresponsive_every": milliseconds}}   the page's render
//       process stops running scripts (ExecuteScript completions are held)
//       and the engine reports it unresponsive now and then every so often
//       (0: only now) until it runs again
//   {"resume": true}   the hung page runs again
//   {"wait": milliseconds}
//   {"close": true}   asks the host's window to close (logged as
//       "close_asked" with the time, GetTickCount)
//
// The file holds either the list of steps or an object: {"steps": [...],
// "engine": {...}}, where the engine header scripts creation:
//   "environments": [{"result": HRESULT, "returned": bool}, ...]
//       what each environment creation gives in turn (then success); a
//       returned failure comes from the loader's call itself, any other
//       through the completion handler
//   "controllers": [HRESULT, ...]   what each controller creation gives
//   "close_during_controller": true   the window is asked to close while
//       its controller is being created (which then ends with E_ABORT)
//   "older_runtime": true   the web view lacks ICoreWebView2_22 (the filter
//       that hears every frame and worker)
// HRESULTs are numbers or hexadecimal strings ("0x80070002").

#include "engine_objects.h"
#include "reentrancy.h"
#include "../dropped_files_medium.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <deque>
#include <map>
#include <utility>

namespace scripted_engine {

namespace {

std::FILE* g_log = nullptr;
std::deque<std::function<void()>> g_later;

std::string environment_variable(wchar_t const* name)
{
    wchar_t value[32768];
    DWORD length = GetEnvironmentVariableW(name, value, 32768);
    return length > 0 && length < 32768 ? narrow(value) : std::string();
}

// Answers kept by name ("keep" in a request step), for later steps.
std::map<std::string, nlohmann::json> g_kept;

// Fills "{key}" with the invocation key and "{name.N}" with element N of the
// JSON answer kept as name.
std::string with_key(std::string text)
{
    auto* controller = current_controller();
    std::string key = controller ? controller->web_view().invocation_key() : std::string();
    for (size_t at = text.find("{key}"); at != std::string::npos; at = text.find("{key}", at + key.size()))
        text.replace(at, 5, key);
    for (auto const& [name, answer] : g_kept) {
        for (size_t index = 0; answer.is_array() && index < answer.size(); ++index) {
            std::string placeholder = "{" + name + "." + std::to_string(index) + "}";
            std::string value = answer[index].dump();
            for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
                text.replace(at, placeholder.size(), value);
        }
    }
    return text;
}

// ---- a web resource request and its parts

class HeaderIterator final : public ComObject<ICoreWebView2HttpHeadersCollectionIterator> {
public:
    explicit HeaderIterator(std::vector<std::pair<std::wstring, std::wstring>> headers)
        : ComObject({ &IID_ICoreWebView2HttpHeadersCollectionIterator })
        , m_headers(std::move(headers))
    {
    }
    HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override
    {
        if (m_at >= m_headers.size())
            return E_INVALIDARG;
        copy_out(m_headers[m_at].first, name);
        return copy_out(m_headers[m_at].second, value);
    }
    HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override
    {
        *has = m_at < m_headers.size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override
    {
        if (m_at < m_headers.size())
            ++m_at;
        *has = m_at < m_headers.size();
        return S_OK;
    }

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_headers;
    size_t m_at { 0 };
};

class Headers final : public ComObject<ICoreWebView2HttpRequestHeaders> {
public:
    explicit Headers(std::vector<std::pair<std::wstring, std::wstring>> headers)
        : ComObject({ &IID_ICoreWebView2HttpRequestHeaders })
        , m_headers(std::move(headers))
    {
    }
    HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) override
    {
        for (auto const& [each, text] : m_headers) {
            if (lstrcmpiW(each.c_str(), name) == 0)
                return copy_out(text, value);
        }
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR, ICoreWebView2HttpHeadersCollectionIterator**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) override
    {
        LPWSTR value = nullptr;
        *contains = SUCCEEDED(GetHeader(name, &value));
        CoTaskMemFree(value);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) override
    {
        *iterator = new HeaderIterator(m_headers);
        return S_OK;
    }

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_headers;
};

class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
public:
    Request(std::wstring uri, std::wstring method, std::vector<std::pair<std::wstring, std::wstring>> headers, std::string body,
        bool content_lost)
        : ComObject({ &IID_ICoreWebView2WebResourceRequest })
        , m_uri(std::move(uri))
        , m_method(std::move(method))
        , m_headers(std::move(headers))
        , m_body(std::move(body))
        , m_content_lost(content_lost)
    {
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        return on_engine_thread("Request.get_Uri") ? copy_out(m_uri, uri) : RPC_E_WRONG_THREAD;
    }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override
    {
        return on_engine_thread("Request.get_Method") ? copy_out(m_method, method) : RPC_E_WRONG_THREAD;
    }
    HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override
    {
        if (!on_engine_thread("Request.get_Content"))
            return RPC_E_WRONG_THREAD;
        // The engine gives no stream for a request without a body, nor for
        // one whose body it did not keep.
        *content = m_body.empty() || m_content_lost
            ? nullptr
            : SHCreateMemStream(reinterpret_cast<BYTE const*>(m_body.data()), static_cast<UINT>(m_body.size()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override
    {
        if (!on_engine_thread("Request.get_Headers"))
            return RPC_E_WRONG_THREAD;
        *headers = new Headers(m_headers);
        return S_OK;
    }

    std::wstring const& uri() const { return m_uri; }
    std::wstring const& method() const { return m_method; }
    std::vector<std::pair<std::wstring, std::wstring>> const& headers() const { return m_headers; }

private:
    std::wstring m_uri;
    std::wstring m_method;
    std::vector<std::pair<std::wstring, std::wstring>> m_headers;
    std::string m_body;
    bool m_content_lost;
};

class ResourceArgs;

class Deferral final : public ComObject<ICoreWebView2Deferral> {
public:
    explicit Deferral(std::shared_ptr<bool> completed)
        : ComObject({ &IID_ICoreWebView2Deferral })
        , m_completed(std::move(completed))
    {
    }
    HRESULT STDMETHODCALLTYPE Complete() override
    {
        if (!on_engine_thread("Deferral.Complete"))
            return RPC_E_WRONG_THREAD;
        if (*m_completed)
            log({ { "event", "deferral_completed_twice" } });
        *m_completed = true;
        return S_OK;
    }

private:
    std::shared_ptr<bool> m_completed;
};

class ResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs2> {
public:
    ResourceArgs(Request* request, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source)
        : ComObject({ &IID_ICoreWebView2WebResourceRequestedEventArgs, &IID_ICoreWebView2WebResourceRequestedEventArgs2 })
        , m_request(request, false)
        , m_source(source)
    {
    }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override
    {
        if (!on_engine_thread("WebResourceRequested.get_Request"))
            return RPC_E_WRONG_THREAD;
        m_request->AddRef();
        *request = m_request.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override
    {
        if (!on_engine_thread("WebResourceRequested.get_Response"))
            return RPC_E_WRONG_THREAD;
        *response = m_response.get();
        if (*response)
            (*response)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override
    {
        if (!on_engine_thread("WebResourceRequested.put_Response"))
            return RPC_E_WRONG_THREAD;
        m_response = Held<ICoreWebView2WebResourceResponse>(response);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override
    {
        if (!on_engine_thread("WebResourceRequested.GetDeferral"))
            return RPC_E_WRONG_THREAD;
        m_deferred = true;
        *deferral = new Deferral(m_completed);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override
    {
        if (!on_engine_thread("WebResourceRequested.get_ResourceContext"))
            return RPC_E_WRONG_THREAD;
        *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_RequestedSourceKind(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* source) override
    {
        if (!on_engine_thread("WebResourceRequested.get_RequestedSourceKind"))
            return RPC_E_WRONG_THREAD;
        *source = m_source;
        return S_OK;
    }

    // Complete once the handler returned without a deferral, or completed it.
    bool complete() const { return !m_deferred || *m_completed; }
    Request& request() const { return *static_cast<Request*>(m_request.get()); }
    // The host's response, its content read as the engine reads it: now,
    // on another thread. Nothing when the request went on to the network.
    Response* response() const
    {
        auto* response = static_cast<Response*>(m_response.get());
        if (response && !m_read) {
            response->read_content();
            m_read = true;
        }
        return response;
    }

private:
    Held<ICoreWebView2WebResourceRequest> m_request;
    Held<ICoreWebView2WebResourceResponse> m_response;
    COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS m_source;
    bool m_deferred { false };
    mutable bool m_read { false };
    // Shared with the deferral, which may outlive these arguments.
    std::shared_ptr<bool> m_completed { std::make_shared<bool>(false) };
};

class File final : public ComObject<ICoreWebView2File> {
public:
    explicit File(std::wstring path)
        : ComObject({ &IID_ICoreWebView2File })
        , m_path(std::move(path))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* path) override { return copy_out(m_path, path); }

private:
    std::wstring m_path;
};

class ObjectCollection final : public ComObject<ICoreWebView2ObjectCollectionView> {
public:
    explicit ObjectCollection(std::vector<std::wstring> const& files)
        : ComObject({ &IID_ICoreWebView2ObjectCollectionView })
    {
        for (auto const& path : files)
            m_objects.emplace_back(new File(path), false);
    }
    HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) override
    {
        *count = static_cast<UINT32>(m_objects.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) override
    {
        if (index >= m_objects.size())
            return E_INVALIDARG;
        m_objects[index]->AddRef();
        *value = m_objects[index].get();
        return S_OK;
    }

private:
    std::vector<Held<ICoreWebView2File>> m_objects;
};

class MessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs2> {
public:
    MessageArgs(std::wstring source, std::wstring text, std::vector<std::wstring> files = {})
        : ComObject({ &IID_ICoreWebView2WebMessageReceivedEventArgs, &IID_ICoreWebView2WebMessageReceivedEventArgs2 })
        , m_source(std::move(source))
        , m_text(std::move(text))
        , m_files(std::move(files))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { return copy_out(m_source, source); }
    HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override { return copy_out(m_text, text); }
    HRESULT STDMETHODCALLTYPE get_AdditionalObjects(ICoreWebView2ObjectCollectionView** objects) override
    {
        *objects = new ObjectCollection(m_files);
        return S_OK;
    }

private:
    std::wstring m_source;
    std::wstring m_text;
    std::vector<std::wstring> m_files;
};

class AcceleratorArgs final : public ComObject<ICoreWebView2AcceleratorKeyPressedEventArgs> {
public:
    explicit AcceleratorArgs(UINT key)
        : ComObject({ &IID_ICoreWebView2AcceleratorKeyPressedEventArgs })
        , m_key(key)
    {
    }
    HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override
    {
        *kind = COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) override
    {
        *key = m_key;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_KeyEventLParam(INT* lparam) override
    {
        *lparam = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PhysicalKeyStatus(COREWEBVIEW2_PHYSICAL_KEY_STATUS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override
    {
        *handled = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override
    {
        m_handled = handled;
        return S_OK;
    }

private:
    UINT m_key;
    BOOL m_handled { FALSE };
};

class DownloadArgs final : public ComObject<ICoreWebView2DownloadStartingEventArgs> {
public:
    explicit DownloadArgs(std::wstring suggested)
        : ComObject({ &IID_ICoreWebView2DownloadStartingEventArgs })
        , m_path(std::move(suggested))
    {
    }
    HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override
    {
        *cancel = m_cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override
    {
        m_cancel = cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* path) override { return copy_out(m_path, path); }
    HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override
    {
        m_path = path ? path : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override
    {
        *handled = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override
    {
        m_handled = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }

    nlohmann::json outcome() const
    {
        return { { "event", "download" }, { "path", narrow(m_path.c_str()) }, { "cancel", m_cancel != FALSE },
            { "handled", m_handled != FALSE } };
    }

private:
    std::wstring m_path;
    BOOL m_cancel { FALSE };
    BOOL m_handled { FALSE };
};

// What is dragged: files as a file manager offers them (CF_HDROP), or text
// dragged inside the page (CF_UNICODETEXT and the engine's in-page mark).
class FileList final : public ComObject<IDataObject> {
public:
    explicit FileList(std::vector<std::wstring> paths)
        : ComObject({ &IID_IDataObject })
        , m_paths(std::move(paths))
    {
    }
    static FileList* in_page_text(std::wstring text)
    {
        auto* list = new FileList({});
        list->m_text = std::move(text);
        return list;
    }
    static FileList* link(std::wstring address)
    {
        auto* list = new FileList({});
        list->m_link = std::move(address);
        return list;
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (QueryGetData(format) != S_OK)
            return DV_E_FORMATETC;
        if (format->cfFormat == CF_HDROP)
            return fill_dropped_files_medium(m_paths, medium);
        std::wstring const& text = m_link ? *m_link : *m_text;
        size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GHND, bytes);
        if (!memory)
            return E_OUTOFMEMORY;
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override
    {
        if (!format || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        if (m_text)
            return format->cfFormat == CF_UNICODETEXT || format->cfFormat == in_page_drag_format() ? S_OK : DV_E_FORMATETC;
        if (m_link)
            return format->cfFormat == CF_UNICODETEXT || format->cfFormat == link_format() ? S_OK : DV_E_FORMATETC;
        return format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::wstring> m_paths;
    std::optional<std::wstring> m_text;
    std::optional<std::wstring> m_link;
};

class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    NewWindowArgs(std::wstring uri, BOOL user_initiated)
        : ComObject({ &IID_ICoreWebView2NewWindowRequestedEventArgs })
        , m_uri(std::move(uri))
        , m_user_initiated(user_initiated)
    {
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(m_uri, uri); }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override
    {
        m_given_window = window != nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** window) override
    {
        *window = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override
    {
        m_handled = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* handled) override
    {
        *handled = m_handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override
    {
        *user = m_user_initiated;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override { return E_NOTIMPL; }

    // Neither Handled nor NewWindow: the engine opens the content in a popup
    // window of its own, which no host setting reaches.
    nlohmann::json outcome() const
    {
        return { { "event", "new_window" }, { "uri", narrow(m_uri.c_str()) }, { "handled", m_handled != FALSE },
            { "given_window", m_given_window }, { "popup_opened", !m_handled && !m_given_window } };
    }

private:
    std::wstring m_uri;
    BOOL m_user_initiated;
    BOOL m_handled { FALSE };
    bool m_given_window { false };
};

// ---- the scenario

struct Scenario {
    nlohmann::json steps = nlohmann::json::array();
    size_t next { 0 };
    bool started { false };
    DWORD resume_at { 0 };
    // The request the host is handling, and its step.
    ResourceArgs* pending { nullptr };
    nlohmann::json pending_step;
    bool pending_preflight { false };
    DWORD pending_deadline { 0 };
    // While the page hangs: how often it is reported unresponsive, and when next.
    DWORD unresponsive_every { 0 };
    DWORD next_unresponsive { 0 };
};

Scenario g_scenario;

using HeaderList = std::vector<std::pair<std::wstring, std::wstring>>;

std::string lower(std::string text)
{
    for (auto& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string trimmed(std::string const& text)
{
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

HeaderList step_headers(nlohmann::json const& step)
{
    HeaderList headers;
    auto const listed = step.value("headers", nlohmann::json::object());
    for (auto const& [name, value] : listed.items())
        headers.emplace_back(widen(name), widen(with_key(value.get<std::string>())));
    return headers;
}

// A response's header block, by lower-case name.
std::map<std::string, std::string> header_map(std::string const& block)
{
    std::map<std::string, std::string> headers;
    size_t at = 0;
    while (at < block.size()) {
        size_t end = block.find("\r\n", at);
        std::string line = block.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (auto colon = line.find(':'); colon != std::string::npos)
            headers[lower(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    return headers;
}

// The headers a page set that make its cross-origin fetch need a
// preflight, in lower case, sorted, comma-separated (as the engine lists
// them in Access-Control-Request-Headers). The engine's own (Origin,
// Referer) are not the page's.
std::string unsafe_header_names(nlohmann::json const& step)
{
    std::vector<std::string> names;
    for (auto const& [name, value] : step_headers(step)) {
        std::string each = lower(narrow(name.c_str()));
        std::string type = lower(trimmed(narrow(value.c_str()).substr(0, narrow(value.c_str()).find(';'))));
        bool safe = each == "accept" || each == "accept-language" || each == "content-language"
            || (each == "content-type"
                && (type == "text/plain" || type == "multipart/form-data" || type == "application/x-www-form-urlencoded"));
        if (!safe && each != "origin" && each != "referer")
            names.push_back(each);
    }
    std::sort(names.begin(), names.end());
    std::string list;
    for (auto const& name : names)
        list += (list.empty() ? "" : ",") + name;
    return list;
}

bool needs_preflight(nlohmann::json const& step)
{
    std::string method = step.value("method", "GET");
    return step.contains("cors") && (!(method == "GET" || method == "HEAD" || method == "POST") || !unsafe_header_names(step).empty());
}

// Why the page's fetch fails on this answer to a cross-origin request;
// empty when the page may read it.
std::string cors_failure(std::string const& page_origin, std::map<std::string, std::string> const& headers)
{
    auto allowed = headers.find("access-control-allow-origin");
    if (allowed == headers.end())
        return "no Access-Control-Allow-Origin";
    if (allowed->second != "*" && allowed->second != page_origin)
        return "Access-Control-Allow-Origin " + allowed->second + " is not " + page_origin;
    return {};
}

std::string preflight_failure(nlohmann::json const& step, Response const& response)
{
    if (response.status < 200 || response.status > 299)
        return "preflight status " + std::to_string(response.status);
    auto headers = header_map(response.headers);
    if (auto why = cors_failure(step.at("cors").get<std::string>(), headers); !why.empty())
        return "preflight: " + why;
    std::string allowed = "," + lower(headers["access-control-allow-headers"]) + ",";
    if (allowed.find(",*,") != std::string::npos)
        return {};
    std::string names = unsafe_header_names(step) + ",";
    for (size_t at = 0, comma; (comma = names.find(',', at)) != std::string::npos; at = comma + 1) {
        std::string name = names.substr(at, comma - at);
        bool listed = false;
        std::string rest = allowed;
        for (size_t from = 0, next; (next = rest.find(',', from)) != std::string::npos; from = next + 1)
            listed = listed || trimmed(rest.substr(from, next - from)) == name;
        if (!name.empty() && !listed)
            return "preflight: header " + name + " not allowed";
    }
    return {};
}

void reached_network(Request const& request, std::string const& source)
{
    nlohmann::json headers = nlohmann::json::object();
    for (auto const& [name, value] : request.headers())
        headers[narrow(name.c_str())] = narrow(value.c_str());
    log({ { "event", "network" }, { "uri", narrow(request.uri().c_str()) }, { "method", narrow(request.method().c_str()) },
        { "source", source }, { "headers", headers } });
}

void finished(nlohmann::json const& step, bool preflight, ResourceArgs* arguments);
void play(nlohmann::json const& step);

// Hands one request of `step` to the host: its preflight, or itself.
void fire(nlohmann::json const& step, bool preflight)
{
    std::string source = step.value("source", "top");
    std::wstring uri = widen(with_key(step.at("uri").get<std::string>()));
    HeaderList headers;
    Request* request = nullptr;
    if (preflight) {
        for (auto const& [name, value] : step_headers(step)) {
            if (lstrcmpiW(name.c_str(), L"Origin") == 0)
                headers.emplace_back(name, value);
        }
        headers.emplace_back(L"Access-Control-Request-Method", widen(step.value("method", "GET")));
        headers.emplace_back(L"Access-Control-Request-Headers", widen(unsafe_header_names(step)));
        request = new Request(uri, L"OPTIONS", std::move(headers), {}, false);
    } else {
        request = new Request(uri, widen(step.value("method", "GET")), step_headers(step), with_key(step.value("body", std::string())),
            step.value("content", "") == "lost");
    }
    auto* arguments = new ResourceArgs(request, source_kind_of(source));
    auto& web_view = current_controller()->web_view();
    if (!web_view.matches_filter(uri, source)) {
        // No handler hears it: it goes to the network as it is.
        finished(step, preflight, arguments);
        arguments->Release();
        return;
    }
    web_view.fire_resource_requested(arguments);
    g_scenario.pending = arguments;
    g_scenario.pending_step = step;
    g_scenario.pending_preflight = preflight;
    g_scenario.pending_deadline = GetTickCount() + 5000;
    if (step.contains("then") && !preflight)
        play(step["then"]);
}

// Logs what became of a complete request (arguments) of `step`, and goes on
// from a preflight to the request itself.
void finished(nlohmann::json const& step, bool preflight, ResourceArgs* arguments)
{
    std::string source = step.value("source", "top");
    Response* response = arguments->response();
    if (!response)
        reached_network(arguments->request(), source);
    if (preflight) {
        // What the network answers is not known here: the request follows.
        if (!response) {
            log({ { "event", "preflight" }, { "network", true } });
            return fire(step, false);
        }
        std::string why = preflight_failure(step, *response);
        log({ { "event", "preflight" }, { "status", response->status }, { "headers", response->headers }, { "rejected", !why.empty() } });
        if (why.empty())
            return fire(step, false);
        log({ { "event", "fetch" }, { "rejected", true }, { "why", why } });
        log({ { "event", "response" }, { "not_sent", true } });
        return;
    }
    if (!response) {
        log({ { "event", "response" }, { "network", true } });
        return;
    }
    nlohmann::json answer { { "event", "response" }, { "status", response->status }, { "reason", response->reason },
        { "headers", response->headers }, { "body", response->body } };
    if (auto keep = step.value("keep", std::string()); !keep.empty())
        g_kept[keep] = nlohmann::json::parse(response->body, nullptr, false);
    log(answer);
    if (step.contains("cors")) {
        auto headers = header_map(response->headers);
        std::string why = cors_failure(step["cors"].get<std::string>(), headers);
        std::string exposed = "," + lower(headers["access-control-expose-headers"]) + ",";
        log({ { "event", "fetch" }, { "rejected", !why.empty() }, { "why", why },
            { "kind_readable", exposed.find(",*,") != std::string::npos || exposed.find(",casement-response,") != std::string::npos } });
    }
}

void request(nlohmann::json const& step)
{
    fire(step, needs_preflight(step));
}

// A drag over the engine's window, through whichever OLE target the window
// under the pointer or its parents have, as OLE looks for one.
void drag(IDataObject* data, nlohmann::json const& step, char const* name)
{
    auto* controller = current_controller();
    IDropTarget* target = nullptr;
    std::string registered_on = "none";
    for (HWND window = controller->view(); window && !target; window = GetParent(window)) {
        target = static_cast<IDropTarget*>(GetPropW(window, L"OleDropTargetInterface"));
        if (target)
            registered_on = window == controller->view() ? "engine_window" : "parent";
    }
    log({ { "event", "drop_target" }, { "registered_on", registered_on } });
    if (!target)
        return;
    POINT point { step.value("x", 40), step.value("y", 30) };
    ClientToScreen(controller->parent(), &point);
    POINTL at { point.x, point.y };
    DWORD offered = step.value("in_page", false) ? DROPEFFECT_MOVE | DROPEFFECT_COPY : DROPEFFECT_COPY | DROPEFFECT_LINK;
    DWORD effect = offered;
    target->DragEnter(data, MK_LBUTTON, at, &effect);
    if (step.value("leave", false)) {
        target->DragLeave();
        log({ { "event", name }, { "effect", effect }, { "left", true } });
        return;
    }
    effect = offered;
    target->DragOver(MK_LBUTTON, at, &effect);
    effect = offered;
    target->Drop(data, 0, at, &effect);
    log({ { "event", name }, { "effect", effect } });
}

void drop(nlohmann::json const& step)
{
    if (step.contains("link")) {
        auto* link = FileList::link(widen(step["link"].get<std::string>()));
        drag(link, step, "dropped");
        link->Release();
        return;
    }
    std::vector<std::wstring> paths;
    for (auto const& path : step.at("paths"))
        paths.push_back(widen(path.get<std::string>()));
    auto* files = new FileList(std::move(paths));
    drag(files, step, "dropped");
    files->Release();
}

// The first item of the window's menu bar whose text starts with `text`.
UINT menu_item(HMENU menu, std::wstring const& text)
{
    for (int at = 0, count = GetMenuItemCount(menu); at < count; ++at) {
        if (HMENU submenu = GetSubMenu(menu, at)) {
            if (UINT id = menu_item(submenu, text))
                return id;
            continue;
        }
        wchar_t label[256] {};
        GetMenuStringW(menu, at, label, 256, MF_BYPOSITION);
        if (std::wstring(label).rfind(text, 0) == 0)
            return GetMenuItemID(menu, at);
    }
    return 0;
}

COREWEBVIEW2_PROCESS_FAILED_KIND failed_kind_of(std::string const& kind)
{
    static std::map<std::string, COREWEBVIEW2_PROCESS_FAILED_KIND> const kinds {
        { "browser_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED },
        { "render_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED },
        { "render_unresponsive", COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE },
        { "frame_render_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED },
        { "utility_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED },
        { "sandbox_helper_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_SANDBOX_HELPER_PROCESS_EXITED },
        { "gpu_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED },
        { "ppapi_plugin_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_PLUGIN_PROCESS_EXITED },
        { "ppapi_broker_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_PPAPI_BROKER_PROCESS_EXITED },
        { "unknown_exited", COREWEBVIEW2_PROCESS_FAILED_KIND_UNKNOWN_PROCESS_EXITED },
    };
    return kinds.at(kind);
}

COREWEBVIEW2_PROCESS_FAILED_REASON failed_reason_of(std::string const& reason)
{
    static std::map<std::string, COREWEBVIEW2_PROCESS_FAILED_REASON> const reasons {
        { "unexpected", COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED },
        { "unresponsive", COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE },
        { "terminated", COREWEBVIEW2_PROCESS_FAILED_REASON_TERMINATED },
        { "crashed", COREWEBVIEW2_PROCESS_FAILED_REASON_CRASHED },
        { "launch_failed", COREWEBVIEW2_PROCESS_FAILED_REASON_LAUNCH_FAILED },
        { "out_of_memory", COREWEBVIEW2_PROCESS_FAILED_REASON_OUT_OF_MEMORY },
        { "profile_deleted", COREWEBVIEW2_PROCESS_FAILED_REASON_PROFILE_DELETED },
    };
    return reasons.at(reason);
}

void process_failed(nlohmann::json const& failure)
{
    auto kind = failed_kind_of(failure.at("kind").get<std::string>());
    auto& web_view = current_controller()->web_view();
    log({ { "event", "process_failed" }, { "kind", failure.at("kind") }, { "at", GetTickCount() } });
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
        // Everything the host holds of the engine dies with the process,
        // before the host hears of it.
        end_browser_process();
        current_controller()->lose_view();
        g_scenario.unresponsive_every = 0;
    }
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED) {
        web_view.render_process_exited();
        g_scenario.unresponsive_every = 0;
    }
    auto* arguments = new ProcessFailedArgs(
        kind, failed_reason_of(failure.value("reason", "crashed")), failure.value("exit_code", 1), widen(failure.value("description", "")));
    // The engine's own objects are reported dead even to the handler: the
    // host must not call them from there either.
    web_view.AddRef();
    web_view.fire_process_failed(arguments);
    arguments->Release();
    // A new render process shows the engine's error page for the address.
    if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED && !web_view.gone())
        web_view.start_navigation(web_view.source(), true, 30, true);
    web_view.Release();
}

void report_unresponsive()
{
    process_failed({ { "kind", "render_unresponsive" } });
}

void play(nlohmann::json const& step)
{
    if (step.contains("request"))
        return request(step["request"]);
    if (step.contains("message")) {
        auto const& message = step["message"];
        auto* arguments
            = new MessageArgs(widen(message.at("source").get<std::string>()), widen(with_key(message.at("text").get<std::string>())));
        current_controller()->web_view().fire_message(arguments);
        arguments->Release();
        return;
    }
    if (play_frame_step(current_controller()->web_view(), step, with_key))
        return;
    if (step.contains("drop"))
        return drop(step["drop"]);
    if (step.contains("drag_in_page")) {
        auto* text = FileList::in_page_text(widen(step["drag_in_page"].value("text", "dragged")));
        auto options = step["drag_in_page"];
        options["in_page"] = true;
        drag(text, options, "dragged_in_page");
        text->Release();
        return;
    }
    if (step.contains("menu")) {
        HWND root = GetAncestor(current_controller()->parent(), GA_ROOT);
        UINT id = menu_item(GetMenu(root), widen(step["menu"].get<std::string>()));
        log({ { "event", "menu_clicked" }, { "found", id != 0 } });
        if (id)
            SendMessageW(root, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return;
    }
    if (step.contains("window_open")) {
        auto const& open = step["window_open"];
        auto* arguments = new NewWindowArgs(widen(open.at("uri").get<std::string>()), open.value("user", true));
        current_controller()->web_view().fire_new_window_requested(arguments);
        log(arguments->outcome());
        arguments->Release();
        return;
    }
    if (step.contains("accelerator")) {
        auto const& pressed = step["accelerator"];
        // The modifiers are down on the main thread while the engine reports the key.
        BYTE keys[256] {};
        GetKeyboardState(keys);
        BYTE held[256];
        std::copy(std::begin(keys), std::end(keys), held);
        if (pressed.value("control", false))
            held[VK_CONTROL] = held[VK_LCONTROL] = 0x80;
        SetKeyboardState(held);
        auto* arguments = new AcceleratorArgs(pressed.at("key").get<UINT>());
        bool handled = current_controller()->fire_accelerator(arguments);
        arguments->Release();
        SetKeyboardState(keys);
        log({ { "event", "accelerator" }, { "handled", handled } });
        return;
    }
    if (step.contains("download")) {
        auto* arguments = new DownloadArgs(widen(step["download"].at("suggested").get<std::string>()));
        current_controller()->web_view().fire_download_starting(arguments);
        log(arguments->outcome());
        arguments->Release();
        return;
    }
    if (step.contains("navigate")) {
        auto const& navigation = step["navigate"];
        current_controller()->web_view().start_navigation(
            widen(navigation.at("uri").get<std::string>()), navigation.value("commits", true), navigation.value("after", 200));
        return;
    }
    if (step.contains("wait")) {
        g_scenario.resume_at = GetTickCount() + step["wait"].get<DWORD>();
        return;
    }
    if (step.contains("process_failed"))
        return process_failed(step["process_failed"]);
    if (step.contains("hang")) {
        current_controller()->web_view().hang();
        g_scenario.unresponsive_every = step["hang"].value("unresponsive_every", 2000);
        g_scenario.next_unresponsive = GetTickCount() + g_scenario.unresponsive_every;
        report_unresponsive();
        return;
    }
    if (step.contains("resume")) {
        g_scenario.unresponsive_every = 0;
        current_controller()->web_view().resume();
        return;
    }
    if (step.contains("close")) {
        log({ { "event", "close_asked" }, { "at", GetTickCount() } });
        PostMessageW(GetAncestor(current_controller()->parent(), GA_ROOT), WM_CLOSE, 0, 0);
    }
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
{
    auto due = std::move(g_later);
    g_later.clear();
    for (auto& work : due)
        work();

    auto& scenario = g_scenario;
    auto* controller = current_controller();
    if (controller && !controller->gone())
        controller->web_view().advance();
    // The engine goes on reporting a hung page every few seconds.
    if (controller && !controller->gone() && controller->web_view().hung() && scenario.unresponsive_every
        && GetTickCount() >= scenario.next_unresponsive) {
        scenario.next_unresponsive = GetTickCount() + scenario.unresponsive_every;
        report_unresponsive();
    }
    // After the browser process exited, nothing goes on until the host has
    // a new web view showing a page.
    if (!controller || controller->gone() || !controller->web_view().navigated())
        return;
    if (!scenario.started) {
        // The navigation's own events go first.
        scenario.started = true;
        return;
    }
    if (scenario.pending) {
        if (!scenario.pending->complete() && GetTickCount() < scenario.pending_deadline)
            return;
        auto* arguments = std::exchange(scenario.pending, nullptr);
        if (arguments->complete())
            finished(scenario.pending_step, scenario.pending_preflight, arguments);
        else
            log({ { "event", "response" }, { "pending", true } });
        arguments->Release();
        // A preflight's request follows it before the next step.
        if (scenario.pending)
            return;
    }
    if (GetTickCount() < scenario.resume_at)
        return;
    if (scenario.next < scenario.steps.size()) {
        try {
            play(scenario.steps[scenario.next++]);
        } catch (std::exception const& error) {
            log({ { "event", "scenario_error" }, { "what", error.what() } });
        }
    }
}

HRESULT hresult_of(nlohmann::json const& value)
{
    if (value.is_string())
        return static_cast<HRESULT>(std::stoul(value.get<std::string>(), nullptr, 0));
    return static_cast<HRESULT>(value.get<long long>());
}

void read_engine_header(nlohmann::json const& engine)
{
    auto& script = creation_script();
    for (auto const& each : engine.value("environments", nlohmann::json::array()))
        script.environments.push_back({ hresult_of(each.at("result")), each.value("returned", false) });
    for (auto const& each : engine.value("controllers", nlohmann::json::array()))
        script.controllers.push_back(hresult_of(each));
    script.close_during_controller = engine.value("close_during_controller", false);
    script.older_runtime = engine.value("older_runtime", false);
}

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    adopt_engine_thread();
    std::string log_path = environment_variable(L"CASEMENT_SCRIPTED_ENGINE_LOG");
    if (!log_path.empty())
        g_log = _wfopen(widen(log_path).c_str(), L"ab");
    if (std::FILE* file = _wfopen(widen(environment_variable(L"CASEMENT_SCRIPTED_ENGINE_SCENARIO")).c_str(), L"rb")) {
        std::string text;
        char chunk[4096];
        for (size_t read; (read = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
            text.append(chunk, read);
        std::fclose(file);
        auto scenario = nlohmann::json::parse(text, nullptr, false);
        if (scenario.is_object()) {
            read_engine_header(scenario.value("engine", nlohmann::json::object()));
            scenario = scenario.value("steps", nlohmann::json::array());
        }
        g_scenario.steps = scenario.is_array() ? scenario : nlohmann::json::array();
    }
    watch_message_loops();
    SetTimer(nullptr, 0, 10, tick);
}

} // namespace

void post_from_page(WebView& web_view, std::wstring const& text, std::vector<std::wstring> const& files)
{
    auto* arguments = new MessageArgs(web_view.source(), text, files);
    web_view.fire_message(arguments);
    arguments->Release();
}

void log(nlohmann::json entry)
{
    if (!g_log)
        return;
    auto line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), g_log);
    std::fflush(g_log);
}

CreationScript& creation_script()
{
    static CreationScript script;
    return script;
}

void later(std::function<void()> work)
{
    g_later.push_back(std::move(work));
}

} // namespace scripted_engine

using namespace scripted_engine;

extern "C" HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(PCWSTR browser_folder, PCWSTR data_folder,
    ICoreWebView2EnvironmentOptions* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    start();
    nlohmann::json entry { { "event", "environment" } };
    entry["browser_folder"] = browser_folder ? nlohmann::json(narrow(browser_folder)) : nlohmann::json();
    entry["data_folder"] = data_folder ? nlohmann::json(narrow(data_folder)) : nlohmann::json();
    LPWSTR text = nullptr;
    if (options && SUCCEEDED(options->get_AdditionalBrowserArguments(&text)))
        entry["arguments"] = narrow(text);
    CoTaskMemFree(text);
    text = nullptr;
    if (options && SUCCEEDED(options->get_TargetCompatibleBrowserVersion(&text)))
        entry["target_version"] = narrow(text);
    CoTaskMemFree(text);
    CreationResult outcome;
    auto& script = creation_script();
    if (!script.environments.empty()) {
        outcome = script.environments.front();
        script.environments.pop_front();
    }
    if (FAILED(outcome.result))
        entry["result"] = static_cast<unsigned long>(outcome.result);
    log(entry);
    // A failure the loader finds itself is returned, and the handler is
    // never called.
    if (FAILED(outcome.result) && outcome.returned)
        return outcome.result;
    Held<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(handler);
    later([held, outcome] {
        HandlerScope scope("CreateCoreWebView2EnvironmentCompleted");
        if (FAILED(outcome.result)) {
            held->Invoke(outcome.result, nullptr);
            return;
        }
        auto* environment = new Environment();
        held->Invoke(S_OK, environment);
        environment->Release();
    });
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version)
{
    return copy_out(L"131.0.2903.40", version);
}
