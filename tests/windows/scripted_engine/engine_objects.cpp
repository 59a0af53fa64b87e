#include "engine_objects.h"
#include "reentrancy.h"

#include <oleidl.h>
#include <shellapi.h>

#include <cstring>

namespace scripted_engine {

namespace {

Controller* g_controller = nullptr;
DWORD g_engine_thread = 0;
int g_browser_process = 1;

// A creation that ends when its parent window is destroyed: the completion
// handler runs with E_ABORT inside DestroyWindow, before the parent's own
// window procedure sees WM_DESTROY.
HWND g_aborting_parent = nullptr;
Held<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> g_aborting;
HHOOK g_destroy_hook = nullptr;

LRESULT CALLBACK on_window_message(int code, WPARAM wparam, LPARAM lparam)
{
    auto* message = reinterpret_cast<CWPSTRUCT*>(lparam);
    if (code >= 0 && message && message->message == WM_DESTROY && message->hwnd == g_aborting_parent) {
        g_aborting_parent = nullptr;
        auto handler = g_aborting;
        g_aborting = {};
        log({ { "event", "controller_aborted" } });
        HandlerScope scope("CreateCoreWebView2ControllerCompleted");
        handler->Invoke(E_ABORT, nullptr);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void abort_when_destroyed(HWND parent, Held<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> handler)
{
    g_aborting_parent = parent;
    g_aborting = std::move(handler);
    if (!g_destroy_hook)
        g_destroy_hook = SetWindowsHookExW(WH_CALLWNDPROC, on_window_message, nullptr, GetCurrentThreadId());
}

bool offers(IDataObject* data, CLIPFORMAT format)
{
    FORMATETC wanted { format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    return data && data->QueryGetData(&wanted) == S_OK;
}

std::wstring link_of(IDataObject* data)
{
    FORMATETC format { static_cast<CLIPFORMAT>(link_format()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    std::wstring link;
    if (!data || FAILED(data->GetData(&format, &medium)))
        return link;
    if (auto text = static_cast<wchar_t const*>(GlobalLock(medium.hGlobal))) {
        link = text;
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return link;
}

std::vector<std::wstring> files_of(IDataObject* data)
{
    std::vector<std::wstring> paths;
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    if (!data || FAILED(data->GetData(&format, &medium)))
        return paths;
    if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
        UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
            paths.push_back(path);
        }
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return paths;
}

// The engine's own drop target on its window, as the real engine has one:
// - a drag that started in the page (text, an HTML5 draggable) is the
//   page's and always goes on;
// - anything from outside is refused while AllowExternalDrop is FALSE;
// - otherwise the page gets its drag events. Files dropped on a page that
//   does not cancel the drop's default action open in place of the page.
//   The host's forwarder script cancels it for drags that carry files and
//   posts the drop with the files; the stand-in posts what it would.
//   A dropped link the page did not take loads in place of the page too,
//   unless the forwarder cancels that.
class EngineDropTarget final : public ComObject<IDropTarget> {
public:
    explicit EngineDropTarget(Controller& controller)
        : ComObject({ &IID_IDropTarget })
        , m_controller(controller)
    {
    }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) override
    {
        m_in_page = offers(data, static_cast<CLIPFORMAT>(in_page_drag_format()));
        m_files = m_in_page ? std::vector<std::wstring>() : files_of(data);
        m_link = m_in_page ? std::wstring() : link_of(data);
        m_refused = !m_in_page && !m_controller.external_drop_allowed();
        if (!m_refused && forwarded())
            post_from_page(m_controller.web_view(), L"casement:file-drag enter " + position(point));
        return answer(effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override
    {
        if (!m_refused && forwarded())
            post_from_page(m_controller.web_view(), L"casement:file-drag over " + position(point));
        return answer(effect);
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        if (!m_refused && forwarded())
            post_from_page(m_controller.web_view(), L"casement:file-drag leave");
        m_files.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL point, DWORD* effect) override
    {
        answer(effect);
        if (m_refused)
            log({ { "event", "engine_refused_drop" } });
        else if (forwarded())
            post_from_page(m_controller.web_view(), L"casement:file-drag drop " + position(point), m_files);
        else if (!m_in_page && !m_files.empty()) {
            log({ { "event", "navigated_to_dropped_file" }, { "path", narrow(m_files.front().c_str()) } });
            m_controller.web_view().Navigate((L"file:///" + m_files.front()).c_str());
        } else if (!m_in_page && !m_link.empty() && !m_controller.web_view().keeps_dropped_links_out()) {
            log({ { "event", "navigated_to_dropped_link" }, { "uri", narrow(m_link.c_str()) } });
            m_controller.web_view().Navigate(m_link.c_str());
        }
        m_files.clear();
        return S_OK;
    }

private:
    bool forwarded() const { return !m_in_page && !m_files.empty() && m_controller.web_view().forwards_dropped_files(); }
    // Where the page sees the pointer, in the engine window's pixels (the
    // forwarder scales CSS pixels back by devicePixelRatio, 1 here).
    std::wstring position(POINTL point) const
    {
        POINT client { point.x, point.y };
        ScreenToClient(m_controller.view(), &client);
        return std::to_wstring(client.x) + L" " + std::to_wstring(client.y);
    }
    HRESULT answer(DWORD* effect) const
    {
        if (m_refused)
            *effect = DROPEFFECT_NONE;
        else if (m_in_page)
            *effect &= DROPEFFECT_MOVE | DROPEFFECT_COPY;
        else
            *effect &= DROPEFFECT_COPY;
        return S_OK;
    }

    Controller& m_controller;
    bool m_in_page { false };
    bool m_refused { false };
    std::vector<std::wstring> m_files;
    std::wstring m_link;
};

HWND make_view(HWND parent, Controller& controller)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW view_class {};
        view_class.lpfnWndProc = DefWindowProcW;
        view_class.hInstance = GetModuleHandleW(nullptr);
        view_class.lpszClassName = L"ScriptedEngineView";
        RegisterClassW(&view_class);
        registered = true;
    }
    HWND view = CreateWindowExW(
        0, L"ScriptedEngineView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    auto* target = new EngineDropTarget(controller);
    RegisterDragDrop(view, target);
    target->Release();
    return view;
}

struct StreamRead {
    IStream* stream;
    std::string bytes;
};

DWORD WINAPI read_all(void* data)
{
    auto* read = static_cast<StreamRead*>(data);
    if (!read->stream)
        return 0;
    char chunk[4096];
    ULONG count = 0;
    while (SUCCEEDED(read->stream->Read(chunk, sizeof(chunk), &count)) && count > 0)
        read->bytes.append(chunk, count);
    return 0;
}

// As in the engine's filters: "*" stands for any run of characters, "?" for
// one, and a backslash makes the next character literal.
bool wildcard_match(wchar_t const* pattern, wchar_t const* text)
{
    if (*pattern == L'\0')
        return *text == L'\0';
    if (*pattern == L'*')
        return wildcard_match(pattern + 1, text) || (*text && wildcard_match(pattern, text + 1));
    if (*pattern == L'?')
        return *text && wildcard_match(pattern + 1, text + 1);
    if (*pattern == L'\\' && (pattern[1] == L'*' || pattern[1] == L'?'))
        ++pattern;
    return *text == *pattern && wildcard_match(pattern + 1, text + 1);
}

} // namespace

std::string narrow(LPCWSTR text)
{
    if (!text)
        return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(length > 0 ? length - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    return out;
}

std::wstring widen(std::string const& text)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

HRESULT copy_out(std::wstring const& text, LPWSTR* out)
{
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*out, text.c_str(), bytes);
    return S_OK;
}

Controller* current_controller()
{
    return g_controller;
}

int browser_process()
{
    return g_browser_process;
}

void end_browser_process()
{
    ++g_browser_process;
}

HRESULT dead_object_call(char const* call)
{
    log({ { "event", "dead_object_call" }, { "call", call } });
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
}

void handler_added(char const* name)
{
    log({ { "event", "handler" }, { "name", name } });
}

void adopt_engine_thread()
{
    g_engine_thread = GetCurrentThreadId();
}

bool on_engine_thread(char const* call)
{
    if (GetCurrentThreadId() == g_engine_thread)
        return true;
    log({ { "event", "wrong_thread" }, { "call", call } });
    return false;
}

COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source_kind_of(std::string const& source)
{
    if (source == "shared-worker")
        return COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER;
    if (source == "service-worker")
        return COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER;
    // Frames of any origin and dedicated workers are the document's.
    return COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
}

UINT link_format()
{
    static UINT format = RegisterClipboardFormatW(L"UniformResourceLocatorW");
    return format;
}

UINT in_page_drag_format()
{
    static UINT format = RegisterClipboardFormatW(L"ScriptedEngineInPageDrag");
    return format;
}

// ---- the web view

WebView::~WebView()
{
    if (m_settings)
        m_settings->Release();
}

HRESULT WebView::QueryInterface(REFIID id, void** object)
{
    if (object && IsEqualIID(id, IID_ICoreWebView2_22) && creation_script().older_runtime) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return LaterWebViewMembers::QueryInterface(id, object);
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings)
{
    if (gone())
        return dead_object_call("get_Settings");
    if (!m_settings)
        m_settings = new Settings();
    m_settings->AddRef();
    *settings = m_settings;
    return S_OK;
}

HRESULT WebView::get_Source(LPWSTR* uri)
{
    if (gone())
        return dead_object_call("get_Source");
    return copy_out(m_source, uri);
}

HRESULT WebView::Navigate(LPCWSTR uri)
{
    if (!on_engine_thread("Navigate"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("Navigate");
    log({ { "event", "navigate" }, { "uri", narrow(uri) } });
    m_navigate_called = true;
    std::wstring address = uri;
    AddRef();
    // NavigationStarting follows some time after the call.
    later([this, address] {
        start_navigation(address, true, 30);
        Release();
    });
    return S_OK;
}

void WebView::start_navigation(std::wstring uri, bool commits, DWORD after, bool error_page)
{
    // A navigation that starts while another is on its way replaces it.
    if (m_navigation) {
        auto replaced = *m_navigation;
        replaced.commits = false;
        end_navigation(replaced);
    }
    m_navigation = Navigation { ++m_navigations_started, std::move(uri), commits, GetTickCount() + after, error_page };
    log({ { "event", "navigation_starting" }, { "uri", narrow(m_navigation->uri.c_str()) }, { "navigation", m_navigation->id } });
    auto* arguments = new NavigationArgs(m_navigation->uri, m_navigation->id);
    for (auto const& handler : m_navigation_handlers) {
        HandlerScope scope("NavigationStarting");
        handler->Invoke(this, arguments);
    }
    arguments->Release();
}

void WebView::advance()
{
    if (m_navigation && GetTickCount() >= m_navigation->due)
        end_navigation(*m_navigation);
}

void WebView::end_navigation(Navigation navigation)
{
    m_navigation.reset();
    if (navigation.commits) {
        // The new document commits: its address is the web view's, and its
        // content starts loading.
        m_document = ++m_documents_made;
        m_source = navigation.uri;
        // The old document goes, and its frames with it; so do the
        // completions a hung document held. A page of the host's brings a
        // render process that runs.
        destroy_frames();
        m_held_completions.clear();
        m_hung = false;
        m_page_gone = navigation.error_page;
        log({ { "event", "content_loading" }, { "document", m_document }, { "navigation", navigation.id },
            { "error_page", navigation.error_page }, { "at", GetTickCount() } });
        auto* loading = new ContentLoadingArgs(navigation.id, navigation.error_page);
        for (auto const& handler : m_content_handlers) {
            HandlerScope scope("ContentLoading");
            handler->Invoke(this, loading);
        }
        loading->Release();
    }
    log({ { "event", "navigation_completed" }, { "committed", navigation.commits }, { "document", m_document },
        { "navigation", navigation.id } });
    auto* completed = new NavigationCompletedArgs(navigation.id, navigation.commits);
    for (auto const& handler : m_completed_handlers) {
        HandlerScope scope("NavigationCompleted");
        handler->Invoke(this, completed);
    }
    completed->Release();
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler)
{
    if (gone())
        return dead_object_call("AddScriptToExecuteOnDocumentCreated");
    std::string text = narrow(script);
    log({ { "event", "script" }, { "text", text }, { "navigated", m_navigate_called } });
    // The page's bridge holds the run's invocation key; a page's own calls
    // present it, so the scenario's requests may too.
    static constexpr char name[] = "const invokeKey = ";
    static constexpr char literal[] = "JSON.parse('\"";
    if (auto at = text.find(name); at != std::string::npos) {
        if (auto value = text.find(literal, at); value != std::string::npos)
            m_invocation_key = text.substr(value + sizeof(literal) - 1, 20);
    }
    if (text.find("postMessageWithAdditionalObjects") != std::string::npos)
        m_forwards_dropped_files = true;
    if (text.find("text/uri-list") != std::string::npos)
        m_keeps_dropped_links_out = true;
    int id = ++m_scripts;
    Held<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
    later([this, held, id] {
        if (!held || gone())
            return;
        HandlerScope scope("AddScriptToExecuteOnDocumentCreatedCompleted");
        held->Invoke(S_OK, widen("script-" + std::to_string(id)).c_str());
    });
    return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler)
{
    if (!on_engine_thread("ExecuteScript"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("ExecuteScript");
    // Once a navigation has started, a script runs in the document that
    // navigation makes, around the time its content starts loading; a
    // navigation that never commits makes none, and the script is lost.
    nlohmann::json document = m_document;
    if (m_navigation)
        document = m_navigation->commits ? nlohmann::json(m_documents_made + 1) : nlohmann::json();
    // A dead page's process runs nothing: the engine's error page takes
    // the script in its place.
    bool page_gone = m_page_gone && !m_navigation;
    log({ { "event", "execute" }, { "text", narrow(script) }, { "document", document }, { "page_gone", page_gone },
        { "held", m_hung && !m_navigation } });
    Held<ICoreWebView2ExecuteScriptCompletedHandler> held(handler);
    if (m_hung && !m_navigation) {
        if (held)
            m_held_completions.push_back(held);
        return S_OK;
    }
    AddRef();
    later([this, held] {
        bool dead = gone();
        Release();
        if (!held || dead)
            return;
        HandlerScope scope("ExecuteScriptCompleted");
        held->Invoke(S_OK, L"null");
    });
    return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
{
    if (!on_engine_thread("AddWebResourceRequestedFilter"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("AddWebResourceRequestedFilter");
    log({ { "event", "filter" }, { "uri", narrow(uri) }, { "context", static_cast<int>(context) }, { "deprecated", true } });
    m_filters.push_back({ uri ? uri : L"", context, std::nullopt });
    return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds)
{
    if (!on_engine_thread("AddWebResourceRequestedFilterWithRequestSourceKinds"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("AddWebResourceRequestedFilterWithRequestSourceKinds");
    if (kinds == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE)
        return E_INVALIDARG;
    log({ { "event", "filter" }, { "uri", narrow(uri) }, { "context", static_cast<int>(context) },
        { "source_kinds", static_cast<uint32_t>(kinds) } });
    m_filters.push_back({ uri ? uri : L"", context, kinds });
    return S_OK;
}

HRESULT WebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token)
{
    if (gone())
        return dead_object_call("add_WebResourceRequested");
    handler_added("WebResourceRequested");
    m_resource_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_resource_handlers.size());
    return S_OK;
}

HRESULT WebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token)
{
    if (gone())
        return dead_object_call("add_WebMessageReceived");
    handler_added("WebMessageReceived");
    m_message_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_message_handlers.size());
    return S_OK;
}

HRESULT WebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token)
{
    if (gone())
        return dead_object_call("add_NavigationStarting");
    handler_added("NavigationStarting");
    m_navigation_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_navigation_handlers.size());
    return S_OK;
}

HRESULT WebView::add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler, EventRegistrationToken* token)
{
    if (gone())
        return dead_object_call("add_ContentLoading");
    handler_added("ContentLoading");
    m_content_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_content_handlers.size());
    return S_OK;
}

HRESULT WebView::add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token)
{
    if (gone())
        return dead_object_call("add_NavigationCompleted");
    handler_added("NavigationCompleted");
    m_completed_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_completed_handlers.size());
    return S_OK;
}

HRESULT WebView::add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler, EventRegistrationToken* token)
{
    if (gone())
        return dead_object_call("add_DownloadStarting");
    handler_added("DownloadStarting");
    log({ { "event", "download_handler" } });
    m_download_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_download_handlers.size());
    return S_OK;
}

HRESULT WebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token)
{
    if (gone())
        return dead_object_call("add_NewWindowRequested");
    handler_added("NewWindowRequested");
    m_new_window_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_new_window_handlers.size());
    return S_OK;
}

HRESULT WebView::CallDevToolsProtocolMethod(
    LPCWSTR method, LPCWSTR parameters, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler)
{
    if (!on_engine_thread("CallDevToolsProtocolMethod"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("CallDevToolsProtocolMethod");
    auto parsed = nlohmann::json::parse(narrow(parameters), nullptr, false);
    log({ { "event", "devtools" }, { "method", narrow(method) }, { "parameters", parsed } });
    if (parsed.is_discarded())
        return E_INVALIDARG;
    Held<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler> held(handler);
    later([held] {
        if (held)
            held->Invoke(S_OK, L"{}");
    });
    return S_OK;
}

HRESULT WebView::add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token)
{
    if (gone())
        return dead_object_call("add_ProcessFailed");
    handler_added("ProcessFailed");
    m_process_failed_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_process_failed_handlers.size());
    return S_OK;
}

void WebView::fire_process_failed(ICoreWebView2ProcessFailedEventArgs* arguments)
{
    // Each handler runs once: the host may let go of this web view inside
    // its own.
    AddRef();
    auto handlers = m_process_failed_handlers;
    for (auto const& handler : handlers) {
        HandlerScope scope("ProcessFailed");
        handler->Invoke(this, arguments);
    }
    Release();
}

void WebView::render_process_exited()
{
    m_page_gone = true;
    m_hung = false;
    m_held_completions.clear();
    destroy_frames();
}

void WebView::resume()
{
    m_hung = false;
    auto held = std::move(m_held_completions);
    m_held_completions.clear();
    for (auto const& handler : held) {
        AddRef();
        later([this, handler] {
            bool dead = gone();
            Release();
            if (dead)
                return;
            HandlerScope scope("ExecuteScriptCompleted");
            handler->Invoke(S_OK, L"null");
        });
    }
}

void WebView::fire_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs* arguments)
{
    for (auto const& handler : m_new_window_handlers)
        handler->Invoke(this, arguments);
}

bool WebView::matches_filter(std::wstring const& uri, std::string const& source) const
{
    auto kind = source_kind_of(source);
    for (auto const& filter : m_filters) {
        // Page requests are fetches.
        if (filter.context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL && filter.context != COREWEBVIEW2_WEB_RESOURCE_CONTEXT_FETCH)
            continue;
        bool seen = filter.kinds ? (static_cast<uint32_t>(*filter.kinds) & static_cast<uint32_t>(kind)) != 0
                                 : kind == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT && source != "cross-origin-frame";
        if (seen && wildcard_match(filter.uri.c_str(), uri.c_str()))
            return true;
    }
    return false;
}

void WebView::fire_resource_requested(ICoreWebView2WebResourceRequestedEventArgs* arguments)
{
    for (auto const& handler : m_resource_handlers) {
        HandlerScope scope("WebResourceRequested");
        handler->Invoke(this, arguments);
    }
}

void WebView::fire_message(ICoreWebView2WebMessageReceivedEventArgs* arguments)
{
    for (auto const& handler : m_message_handlers) {
        HandlerScope scope("WebMessageReceived");
        handler->Invoke(this, arguments);
    }
}

void WebView::fire_download_starting(ICoreWebView2DownloadStartingEventArgs* arguments)
{
    for (auto const& handler : m_download_handlers) {
        HandlerScope scope("DownloadStarting");
        handler->Invoke(this, arguments);
    }
}

// ---- the controller

Controller::~Controller()
{
    if (g_controller == this)
        g_controller = nullptr;
    m_web_view->Release();
}

HRESULT Controller::get_IsVisible(BOOL* visible)
{
    *visible = m_visible;
    return S_OK;
}

HRESULT Controller::put_IsVisible(BOOL visible)
{
    if (!on_engine_thread("put_IsVisible"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("put_IsVisible");
    if (visible != m_visible)
        log({ { "event", "visible" }, { "value", visible != FALSE } });
    m_visible = visible;
    if (m_view)
        ShowWindow(m_view, visible ? SW_SHOWNA : SW_HIDE);
    return S_OK;
}

HRESULT Controller::get_Bounds(RECT* bounds)
{
    *bounds = m_bounds;
    return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds)
{
    if (!on_engine_thread("put_Bounds"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("put_Bounds");
    if (!EqualRect(&bounds, &m_bounds))
        log({ { "event", "bounds" }, { "left", bounds.left }, { "top", bounds.top }, { "right", bounds.right },
            { "bottom", bounds.bottom } });
    m_bounds = bounds;
    if (m_view)
        MoveWindow(m_view, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    return S_OK;
}

HRESULT Controller::put_ZoomFactor(double factor)
{
    if (!on_engine_thread("put_ZoomFactor"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("put_ZoomFactor");
    log({ { "event", "zoom" }, { "value", factor } });
    return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason)
{
    if (!on_engine_thread("MoveFocus"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("MoveFocus");
    // The engine's window takes the keyboard focus; the log says whether
    // the window around it was the active one then.
    log({ { "event", "focus" }, { "reason", static_cast<int>(reason) },
        { "window_active", GetActiveWindow() == GetAncestor(m_parent, GA_ROOT) } });
    if (IsWindow(m_view))
        SetFocus(m_view);
    return S_OK;
}

HRESULT Controller::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventRegistrationToken* token)
{
    if (gone())
        return dead_object_call("add_AcceleratorKeyPressed");
    handler_added("AcceleratorKeyPressed");
    m_accelerator_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_accelerator_handlers.size());
    return S_OK;
}

bool Controller::fire_accelerator(ICoreWebView2AcceleratorKeyPressedEventArgs* arguments)
{
    for (auto const& handler : m_accelerator_handlers) {
        HandlerScope scope("AcceleratorKeyPressed");
        handler->Invoke(this, arguments);
    }
    BOOL handled = FALSE;
    arguments->get_Handled(&handled);
    return handled != FALSE;
}

HRESULT Controller::get_ParentWindow(HWND* parent)
{
    *parent = m_parent;
    return S_OK;
}

HRESULT Controller::NotifyParentWindowPositionChanged()
{
    if (gone())
        return dead_object_call("NotifyParentWindowPositionChanged");
    return S_OK;
}

HRESULT Controller::Close()
{
    if (!on_engine_thread("Close"))
        return RPC_E_WRONG_THREAD;
    if (gone())
        return dead_object_call("Close");
    log({ { "event", "close" } });
    m_closed = true;
    if (m_view && IsWindow(m_view)) {
        RevokeDragDrop(m_view);
        DestroyWindow(m_view);
    }
    return S_OK;
}

void Controller::lose_view()
{
    if (m_view && IsWindow(m_view)) {
        RevokeDragDrop(m_view);
        DestroyWindow(m_view);
    }
    m_view = nullptr;
}

void Controller::create_view()
{
    if (m_closed || m_view || gone() || !IsWindow(m_parent))
        return;
    m_view = make_view(m_parent, *this);
    MoveWindow(m_view, m_bounds.left, m_bounds.top, m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top, TRUE);
    ShowWindow(m_view, m_visible ? SW_SHOWNA : SW_HIDE);
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** web_view)
{
    if (gone())
        return dead_object_call("get_CoreWebView2");
    m_web_view->AddRef();
    *web_view = m_web_view;
    return S_OK;
}

HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color)
{
    if (gone())
        return dead_object_call("put_DefaultBackgroundColor");
    log({ { "event", "background" }, { "rgba", { color.R, color.G, color.B, color.A } } });
    return S_OK;
}

HRESULT Controller::get_AllowExternalDrop(BOOL* allow)
{
    *allow = m_allow_external_drop;
    return S_OK;
}

HRESULT Controller::put_AllowExternalDrop(BOOL allow)
{
    if (gone())
        return dead_object_call("put_AllowExternalDrop");
    log({ { "event", "setting" }, { "name", "external_drop_allowed" }, { "value", allow != FALSE } });
    m_allow_external_drop = allow;
    return S_OK;
}

// ---- the environment

HRESULT Environment::CreateCoreWebView2Controller(HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler)
{
    if (m_process != browser_process())
        return dead_object_call("CreateCoreWebView2Controller");
    log({ { "event", "controller" }, { "parent_is_window", IsWindow(parent) != FALSE } });
    Held<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
    auto& script = creation_script();
    if (script.close_during_controller) {
        script.close_during_controller = false;
        abort_when_destroyed(parent, held);
        PostMessageW(GetAncestor(parent, GA_ROOT), WM_CLOSE, 0, 0);
        return S_OK;
    }
    HRESULT result = S_OK;
    if (!script.controllers.empty()) {
        result = script.controllers.front();
        script.controllers.pop_front();
    }
    later([held, parent, result] {
        HandlerScope scope("CreateCoreWebView2ControllerCompleted");
        if (FAILED(result)) {
            log({ { "event", "controller_failed" }, { "result", static_cast<unsigned long>(result) } });
            held->Invoke(result, nullptr);
            return;
        }
        auto* controller = new Controller(parent);
        g_controller = controller;
        log({ { "event", "controller_created" } });
        held->Invoke(S_OK, controller);
        later([controller] { controller->create_view(); });
        // The host holds its own reference; the engine keeps this one, as
        // the real engine keeps its controllers until they are closed.
    });
    return S_OK;
}

HRESULT Environment::CreateWebResourceResponse(
    IStream* content, int status, LPCWSTR reason, LPCWSTR headers, ICoreWebView2WebResourceResponse** response)
{
    if (!on_engine_thread("CreateWebResourceResponse"))
        return RPC_E_WRONG_THREAD;
    if (m_process != browser_process())
        return dead_object_call("CreateWebResourceResponse");
    // The content is read later, once the request is complete.
    *response = new Response(status, narrow(reason), narrow(headers), content);
    return S_OK;
}

void Response::read_content()
{
    StreamRead read { m_content.get(), {} };
    if (HANDLE thread = CreateThread(nullptr, 0, read_all, &read, 0, nullptr)) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    body = std::move(read.bytes);
    m_content = Held<IStream>();
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* version)
{
    return copy_out(L"131.0.2903.40", version);
}

} // namespace scripted_engine
