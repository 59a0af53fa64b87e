// The scripted engine's loader entry points and its scenario: a list of
// steps, read from the file that CASEMENT_SCRIPTED_ENGINE_SCENARIO names,
// played on the host's main thread once the host has loaded its page. Every
// call the host makes and every answer it gives goes to the log that
// CASEMENT_SCRIPTED_ENGINE_LOG names, one JSON object a line.
//
// Steps (strings may hold "{key}", the invocation key the host installed):
//   {"request": {"method", "uri", "headers": {name: value}, "body", "keep"}}
//       a web resource request; logs the host's response once complete, and
//       keeps its JSON body under the name "keep" gives: "{name.N}" in later
//       steps stands for its element N
//   {"message": {"source", "text"}}   a web message from the top document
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
//   {"wait": milliseconds}
//   {"close": true}   asks the host's window to close

#include "engine_objects.h"
#include "../dropped_files_medium.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <deque>
#include <map>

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
    Request(std::wstring uri, std::wstring method, std::vector<std::pair<std::wstring, std::wstring>> headers, std::string body)
        : ComObject({ &IID_ICoreWebView2WebResourceRequest })
        , m_uri(std::move(uri))
        , m_method(std::move(method))
        , m_headers(std::move(headers))
        , m_body(std::move(body))
    {
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(m_uri, uri); }
    HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) override { return copy_out(m_method, method); }
    HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override
    {
        // The engine gives no stream for a request without a body.
        *content
            = m_body.empty() ? nullptr : SHCreateMemStream(reinterpret_cast<BYTE const*>(m_body.data()), static_cast<UINT>(m_body.size()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) override
    {
        *headers = new Headers(m_headers);
        return S_OK;
    }

private:
    std::wstring m_uri;
    std::wstring m_method;
    std::vector<std::pair<std::wstring, std::wstring>> m_headers;
    std::string m_body;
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
        if (*m_completed)
            log({ { "event", "deferral_completed_twice" } });
        *m_completed = true;
        return S_OK;
    }

private:
    std::shared_ptr<bool> m_completed;
};

class ResourceArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    explicit ResourceArgs(Request* request)
        : ComObject({ &IID_ICoreWebView2WebResourceRequestedEventArgs })
        , m_request(request, false)
    {
    }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override
    {
        m_request->AddRef();
        *request = m_request.get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) override
    {
        *response = m_response.get();
        if (*response)
            (*response)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override
    {
        m_response = Held<ICoreWebView2WebResourceResponse>(response);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override
    {
        m_deferred = true;
        *deferral = new Deferral(m_completed);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) override
    {
        *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH;
        return S_OK;
    }

    // Complete once the handler returned without a deferral, or completed it.
    bool complete() const { return !m_deferred || *m_completed; }
    nlohmann::json answer() const
    {
        auto* response = static_cast<Response*>(m_response.get());
        if (!response)
            return { { "event", "response" }, { "none", true } };
        return { { "event", "response" }, { "status", response->status }, { "reason", response->reason }, { "headers", response->headers },
            { "body", response->body } };
    }

private:
    Held<ICoreWebView2WebResourceRequest> m_request;
    Held<ICoreWebView2WebResourceResponse> m_response;
    bool m_deferred { false };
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
    ResourceArgs* pending { nullptr };
    std::string keep_as;
    DWORD pending_deadline { 0 };
};

Scenario g_scenario;

void request(nlohmann::json const& step)
{
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    auto const listed = step.value("headers", nlohmann::json::object());
    for (auto const& [name, value] : listed.items())
        headers.emplace_back(widen(name), widen(with_key(value.get<std::string>())));
    std::wstring uri = widen(with_key(step.at("uri").get<std::string>()));
    auto& web_view = current_controller()->web_view();
    if (!web_view.matches_filter(uri)) {
        log({ { "event", "response" }, { "unfiltered", true } });
        return;
    }
    auto* arguments = new ResourceArgs(
        new Request(uri, widen(step.value("method", "GET")), std::move(headers), with_key(step.value("body", std::string()))));
    web_view.fire_resource_requested(arguments);
    g_scenario.pending = arguments;
    g_scenario.keep_as = step.value("keep", std::string());
    g_scenario.pending_deadline = GetTickCount() + 5000;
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
    if (step.contains("wait")) {
        g_scenario.resume_at = GetTickCount() + step["wait"].get<DWORD>();
        return;
    }
    if (step.contains("close"))
        PostMessageW(GetAncestor(current_controller()->parent(), GA_ROOT), WM_CLOSE, 0, 0);
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
{
    auto due = std::move(g_later);
    g_later.clear();
    for (auto& work : due)
        work();

    auto& scenario = g_scenario;
    auto* controller = current_controller();
    if (!controller || !controller->web_view().navigated())
        return;
    if (!scenario.started) {
        // The navigation's own events go first.
        scenario.started = true;
        return;
    }
    if (scenario.pending) {
        if (!scenario.pending->complete() && GetTickCount() < scenario.pending_deadline)
            return;
        if (scenario.pending->complete()) {
            auto answer = scenario.pending->answer();
            if (!scenario.keep_as.empty())
                g_kept[scenario.keep_as] = nlohmann::json::parse(answer.value("body", ""), nullptr, false);
            log(answer);
        } else
            log({ { "event", "response" }, { "pending", true } });
        scenario.pending->Release();
        scenario.pending = nullptr;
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

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    std::string log_path = environment_variable(L"CASEMENT_SCRIPTED_ENGINE_LOG");
    if (!log_path.empty())
        g_log = _wfopen(widen(log_path).c_str(), L"ab");
    if (std::FILE* file = _wfopen(widen(environment_variable(L"CASEMENT_SCRIPTED_ENGINE_SCENARIO")).c_str(), L"rb")) {
        std::string text;
        char chunk[4096];
        for (size_t read; (read = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
            text.append(chunk, read);
        std::fclose(file);
        g_scenario.steps = nlohmann::json::parse(text, nullptr, false);
        if (!g_scenario.steps.is_array())
            g_scenario.steps = nlohmann::json::array();
    }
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
    log(entry);
    Held<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> held(handler);
    later([held] {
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
