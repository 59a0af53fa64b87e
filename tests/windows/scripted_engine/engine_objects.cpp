#include "engine_objects.h"

#include <oleidl.h>

#include <cstring>

namespace scripted_engine {

namespace {

Controller* g_controller = nullptr;
DWORD g_engine_thread = 0;

// What the real engine does with files dropped on its own window: takes
// them (and would open them in place of the page).
class EngineDropTarget final : public ComObject<IDropTarget> {
public:
    EngineDropTarget()
        : ComObject({ &IID_IDropTarget })
    {
    }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override { return take(effect); }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return take(effect); }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override
    {
        log({ { "event", "engine_took_drop" } });
        return take(effect);
    }

private:
    static HRESULT take(DWORD* effect)
    {
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

HWND make_view(HWND parent)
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
    RECT client {};
    GetClientRect(parent, &client);
    HWND view = CreateWindowExW(0, L"ScriptedEngineView", L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent, nullptr,
        GetModuleHandleW(nullptr), nullptr);
    auto* target = new EngineDropTarget();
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

// ---- the web view

WebView::~WebView()
{
    if (m_settings)
        m_settings->Release();
}

HRESULT WebView::QueryInterface(REFIID id, void** object)
{
    wchar_t runtime[16] {};
    GetEnvironmentVariableW(L"CASEMENT_SCRIPTED_ENGINE_RUNTIME", runtime, 16);
    if (object && IsEqualIID(id, IID_ICoreWebView2_22) && lstrcmpW(runtime, L"before-22") == 0) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return LaterWebViewMembers::QueryInterface(id, object);
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings)
{
    if (!m_settings)
        m_settings = new Settings();
    m_settings->AddRef();
    *settings = m_settings;
    return S_OK;
}

HRESULT WebView::get_Source(LPWSTR* uri)
{
    return copy_out(m_source, uri);
}

HRESULT WebView::Navigate(LPCWSTR uri)
{
    if (!on_engine_thread("Navigate"))
        return RPC_E_WRONG_THREAD;
    log({ { "event", "navigate" }, { "uri", narrow(uri) } });
    m_source = uri;
    std::wstring address = uri;
    AddRef();
    later([this, address] {
        auto* arguments = new NavigationArgs(address);
        for (auto const& handler : m_navigation_handlers)
            handler->Invoke(this, arguments);
        arguments->Release();
        // The new document commits: its content starts loading.
        auto* loading = new ContentLoadingArgs();
        for (auto const& handler : m_content_handlers)
            handler->Invoke(this, loading);
        loading->Release();
        Release();
    });
    return S_OK;
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler)
{
    std::string text = narrow(script);
    log({ { "event", "script" }, { "text", text }, { "navigated", navigated() } });
    // The page's bridge holds the run's invocation key; a page's own calls
    // present it, so the scenario's requests may too.
    static constexpr char marker[] = "invokeKey = JSON.parse('\"";
    if (auto at = text.find(marker); at != std::string::npos)
        m_invocation_key = text.substr(at + sizeof(marker) - 1, 20);
    int id = ++m_scripts;
    Held<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> held(handler);
    later([held, id] {
        if (held)
            held->Invoke(S_OK, widen("script-" + std::to_string(id)).c_str());
    });
    return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler)
{
    if (!on_engine_thread("ExecuteScript"))
        return RPC_E_WRONG_THREAD;
    log({ { "event", "execute" }, { "text", narrow(script) } });
    Held<ICoreWebView2ExecuteScriptCompletedHandler> held(handler);
    later([held] {
        if (held)
            held->Invoke(S_OK, L"null");
    });
    return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context)
{
    if (!on_engine_thread("AddWebResourceRequestedFilter"))
        return RPC_E_WRONG_THREAD;
    log({ { "event", "filter" }, { "uri", narrow(uri) }, { "context", static_cast<int>(context) }, { "deprecated", true } });
    m_filters.push_back({ uri ? uri : L"", context, std::nullopt });
    return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilterWithRequestSourceKinds(
    LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds)
{
    if (!on_engine_thread("AddWebResourceRequestedFilterWithRequestSourceKinds"))
        return RPC_E_WRONG_THREAD;
    if (kinds == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE)
        return E_INVALIDARG;
    log({ { "event", "filter" }, { "uri", narrow(uri) }, { "context", static_cast<int>(context) },
        { "source_kinds", static_cast<uint32_t>(kinds) } });
    m_filters.push_back({ uri ? uri : L"", context, kinds });
    return S_OK;
}

HRESULT WebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token)
{
    m_resource_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_resource_handlers.size());
    return S_OK;
}

HRESULT WebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token)
{
    m_message_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_message_handlers.size());
    return S_OK;
}

HRESULT WebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token)
{
    m_navigation_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_navigation_handlers.size());
    return S_OK;
}

HRESULT WebView::add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler, EventRegistrationToken* token)
{
    m_content_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_content_handlers.size());
    return S_OK;
}

HRESULT WebView::add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler, EventRegistrationToken* token)
{
    log({ { "event", "download_handler" } });
    m_download_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_download_handlers.size());
    return S_OK;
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
    for (auto const& handler : m_resource_handlers)
        handler->Invoke(this, arguments);
}

void WebView::fire_message(ICoreWebView2WebMessageReceivedEventArgs* arguments)
{
    for (auto const& handler : m_message_handlers)
        handler->Invoke(this, arguments);
}

void WebView::fire_download_starting(ICoreWebView2DownloadStartingEventArgs* arguments)
{
    for (auto const& handler : m_download_handlers)
        handler->Invoke(this, arguments);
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
    if (visible != m_visible)
        log({ { "event", "visible" }, { "value", visible != FALSE } });
    m_visible = visible;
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
    if (!EqualRect(&bounds, &m_bounds))
        log({ { "event", "bounds" }, { "left", bounds.left }, { "top", bounds.top }, { "right", bounds.right },
            { "bottom", bounds.bottom } });
    m_bounds = bounds;
    MoveWindow(m_view, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    return S_OK;
}

HRESULT Controller::put_ZoomFactor(double factor)
{
    if (!on_engine_thread("put_ZoomFactor"))
        return RPC_E_WRONG_THREAD;
    log({ { "event", "zoom" }, { "value", factor } });
    return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason)
{
    if (!on_engine_thread("MoveFocus"))
        return RPC_E_WRONG_THREAD;
    log({ { "event", "focus" }, { "reason", static_cast<int>(reason) } });
    return S_OK;
}

HRESULT Controller::add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventRegistrationToken* token)
{
    m_accelerator_handlers.emplace_back(handler);
    token->value = static_cast<int64_t>(m_accelerator_handlers.size());
    return S_OK;
}

bool Controller::fire_accelerator(ICoreWebView2AcceleratorKeyPressedEventArgs* arguments)
{
    for (auto const& handler : m_accelerator_handlers)
        handler->Invoke(this, arguments);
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
    return S_OK;
}

HRESULT Controller::Close()
{
    if (!on_engine_thread("Close"))
        return RPC_E_WRONG_THREAD;
    log({ { "event", "close" } });
    if (IsWindow(m_view)) {
        RevokeDragDrop(m_view);
        DestroyWindow(m_view);
    }
    return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** web_view)
{
    m_web_view->AddRef();
    *web_view = m_web_view;
    return S_OK;
}

HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color)
{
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
    log({ { "event", "setting" }, { "name", "external_drop_allowed" }, { "value", allow != FALSE } });
    m_allow_external_drop = allow;
    return S_OK;
}

// ---- the environment

HRESULT Environment::CreateCoreWebView2Controller(HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler)
{
    log({ { "event", "controller" }, { "parent_is_window", IsWindow(parent) != FALSE } });
    Held<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> held(handler);
    later([held, parent] {
        auto* controller = new Controller(parent, make_view(parent));
        g_controller = controller;
        held->Invoke(S_OK, controller);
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
