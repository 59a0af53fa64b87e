#pragma once

// The scripted engine's objects: in-process stand-ins for the WebView2
// environment, controller and web view. They record what the host asks of
// them in the log and let the scenario fire the engine's events into the
// host. Members the host has no use for answer E_NOTIMPL.

#include "com_object.h"
#include "engine_frames.h"
#include "later_web_view_members.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scripted_engine {

// The log: one JSON object a line.
void log(nlohmann::json entry);
// Runs `work` on the main thread once the current engine call has returned,
// as the real engine calls its completion handlers.
void later(std::function<void()> work);

// What creation gives, as the scenario's "engine" header says: each
// environment or controller creation takes the next result (success once
// they run out); an environment's failure is either returned by the loader
// itself or handed to the completion handler.
struct CreationResult {
    HRESULT result { S_OK };
    bool returned { false };
};
struct CreationScript {
    std::deque<CreationResult> environments;
    std::deque<HRESULT> controllers;
    // The window is asked to close while its controller is being created;
    // the creation then ends with E_ABORT, inside the DestroyWindow call.
    bool close_during_controller { false };
    // A runtime older than the per-source request filter: its web view has
    // no ICoreWebView2_22.
    bool older_runtime { false };
};
CreationScript& creation_script();

// The engine's browser process: every environment, controller and web view
// belongs to the one that was running when it was made. Once that process
// has exited (a "process_failed" step of kind "browser_exited"), each call
// on them is logged ("dead_object_call") and fails with
// HRESULT_FROM_WIN32(ERROR_INVALID_STATE), as calls on a closed web view do.
// Their pending completions never come.
int browser_process();
void end_browser_process();
HRESULT dead_object_call(char const* call);
// Logs an event handler the host added ({"event": "handler", "name"}).
void handler_added(char const* name);

// Engine objects belong to the thread that made the engine (the host's UI
// thread), as the real engine's do. A call made on any other thread is
// logged ("wrong_thread") and must then fail with RPC_E_WRONG_THREAD.
void adopt_engine_thread();
bool on_engine_thread(char const* call);

// Where a page request comes from, as the scenario names it: "top",
// "same-origin-frame", "cross-origin-frame", "dedicated-worker",
// "shared-worker" or "service-worker".
COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source_kind_of(std::string const& source);

std::string narrow(LPCWSTR text);
std::wstring widen(std::string const& text);
HRESULT copy_out(std::wstring const& text, LPWSTR* out);

class Settings final : public ComObject<ICoreWebView2Settings> {
public:
    Settings()
        : ComObject({ &IID_ICoreWebView2Settings })
    {
    }
    int process { browser_process() };
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override { return record("scripts_enabled", value); }
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override { return record("web_messages_enabled", value); }
    HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override { return record("dev_tools_enabled", value); }
    HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override { return record("zoom_control_enabled", value); }
    HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* isScriptEnabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* isWebMessageEnabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* areDefaultScriptDialogsEnabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL areDefaultScriptDialogsEnabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* isStatusBarEnabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override { return record("status_bar_enabled", value); }
    HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* areDevToolsEnabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* enabled) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) override { return E_NOTIMPL; }

private:
    HRESULT record(char const* name, BOOL value) const
    {
        if (process != browser_process())
            return dead_object_call(name);
        log({ { "event", "setting" }, { "name", name }, { "value", value != FALSE } });
        return S_OK;
    }
};

class WebView final : public LaterWebViewMembers {
public:
    WebView()
        : LaterWebViewMembers({ &IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3, &IID_ICoreWebView2_4, &IID_ICoreWebView2_5,
            &IID_ICoreWebView2_6, &IID_ICoreWebView2_7, &IID_ICoreWebView2_8, &IID_ICoreWebView2_9, &IID_ICoreWebView2_10,
            &IID_ICoreWebView2_11, &IID_ICoreWebView2_12, &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15,
            &IID_ICoreWebView2_16, &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19, &IID_ICoreWebView2_20,
            &IID_ICoreWebView2_21, &IID_ICoreWebView2_22 })
    {
    }
    ~WebView() override;

    // An older runtime (the engine header's "older_runtime") has no
    // ICoreWebView2_22.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override;
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
        LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) override;
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_SourceChanged(
        ICoreWebView2SourceChangedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_HistoryChanged(
        ICoreWebView2HistoryChangedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
        ICoreWebView2NavigationStartingEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(
        ICoreWebView2NavigationCompletedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(
        ICoreWebView2ScriptDialogOpeningEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(
        ICoreWebView2PermissionRequestedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT imageFormat, IStream* imageStream,
        ICoreWebView2CapturePreviewCompletedHandler* handler) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reload(void) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(
        LPCWSTR method, LPCWSTR parameters, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoBack(void) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GoForward(void) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(
        LPCWSTR eventName, ICoreWebView2DevToolsProtocolEventReceiver** receiver) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stop(void) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
        ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(
        ICoreWebView2DocumentTitleChangedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow(void) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
        ICoreWebView2ContainsFullScreenElementChangedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* containsFullScreenElement) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(
        const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
        ICoreWebView2WindowCloseRequestedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
        ICoreWebView2WebResourceResponseReceivedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_WebResourceResponseReceived(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(
        ICoreWebView2DOMContentLoadedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_DOMContentLoaded(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager** cookieManager) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TrySuspend(ICoreWebView2TrySuspendCompletedHandler* handler) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Resume(void) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsSuspended(BOOL* isSuspended) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(
        LPCWSTR hostName, LPCWSTR folderPath, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND accessKind) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR hostName) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        if (gone())
            return dead_object_call("add_FrameCreated");
        handler_added("FrameCreated");
        return add_frame_created_handler(eventHandler, token);
    }
    HRESULT STDMETHODCALLTYPE remove_FrameCreated(EventRegistrationToken token) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE add_DownloadStarting(
        ICoreWebView2DownloadStartingEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_DownloadStarting(EventRegistrationToken) override { return S_OK; }

    // What the scenario fires.
    // Whether a request for `uri` from `source` (see source_kind_of) raises
    // WebResourceRequested. The deprecated filter sees only the main frame,
    // its same-origin frames and their dedicated workers.
    bool matches_filter(std::wstring const& uri, std::string const& source) const;
    void fire_resource_requested(ICoreWebView2WebResourceRequestedEventArgs*);
    void fire_message(ICoreWebView2WebMessageReceivedEventArgs*);
    void fire_download_starting(ICoreWebView2DownloadStartingEventArgs*);
    void fire_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs*);
    // Whether a start-up script forwards dropped files to the host, as the
    // page then does (see Controller's drop target).
    bool forwards_dropped_files() const { return m_forwards_dropped_files; }
    // Whether a start-up script keeps a dropped link the page did not take
    // from loading in place of the page.
    bool keeps_dropped_links_out() const { return m_keeps_dropped_links_out; }
    std::wstring const& source() const { return m_source; }
    std::string const& invocation_key() const { return m_invocation_key; }
    // Once the first document has committed.
    bool navigated() const { return m_document > 0; }
    // A navigation of the top-level document, as a page's `location =` or
    // a link starts it: NavigationStarting now, then, `after` milliseconds
    // later, the commit of a new document (ContentLoading, then
    // NavigationCompleted) or, when it never commits (it became a
    // download), NavigationCompleted alone, the old document staying.
    void start_navigation(std::wstring uri, bool commits, DWORD after, bool error_page = false);
    // Ends a navigation that is due; called on every tick.
    void advance();

    // Whether the browser process this web view belongs to has exited.
    bool gone() const { return m_process != browser_process(); }
    void fire_process_failed(ICoreWebView2ProcessFailedEventArgs*);
    // The top-level document's render process exited: the document is gone
    // (scripts handed over for it run nowhere), and the engine loads its
    // error page in a new render process; only a navigation of the host's
    // (Reload, Navigate) brings a page back.
    void render_process_exited();
    // The page's render process hangs: ExecuteScript completions are held
    // until it runs again (resume), or dropped with the document when it
    // is replaced.
    void hang() { m_hung = true; }
    bool hung() const { return m_hung; }
    void resume();

private:
    struct Navigation {
        UINT64 id;
        std::wstring uri;
        bool commits;
        DWORD due;
        bool error_page { false };
    };
    void end_navigation(Navigation);

    Settings* m_settings { nullptr };
    // The committed document's address.
    std::wstring m_source;
    bool m_navigate_called { false };
    // Documents are numbered from 1 in the order they commit; 0 is none.
    int m_document { 0 };
    int m_documents_made { 0 };
    std::optional<Navigation> m_navigation;
    UINT64 m_navigations_started { 0 };
    struct Filter {
        std::wstring uri;
        COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
        // Nothing for the deprecated filter.
        std::optional<COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS> kinds;
    };
    std::vector<Filter> m_filters;
    std::string m_invocation_key;
    std::vector<Held<ICoreWebView2WebResourceRequestedEventHandler>> m_resource_handlers;
    std::vector<Held<ICoreWebView2WebMessageReceivedEventHandler>> m_message_handlers;
    std::vector<Held<ICoreWebView2NavigationStartingEventHandler>> m_navigation_handlers;
    std::vector<Held<ICoreWebView2ContentLoadingEventHandler>> m_content_handlers;
    std::vector<Held<ICoreWebView2NavigationCompletedEventHandler>> m_completed_handlers;
    std::vector<Held<ICoreWebView2DownloadStartingEventHandler>> m_download_handlers;
    std::vector<Held<ICoreWebView2NewWindowRequestedEventHandler>> m_new_window_handlers;
    std::vector<Held<ICoreWebView2ProcessFailedEventHandler>> m_process_failed_handlers;
    int m_process { browser_process() };
    bool m_page_gone { false };
    bool m_hung { false };
    std::vector<Held<ICoreWebView2ExecuteScriptCompletedHandler>> m_held_completions;
    int m_scripts { 0 };
    bool m_forwards_dropped_files { false };
    bool m_keeps_dropped_links_out { false };
};

class Controller final : public ComObject<ICoreWebView2Controller4> {
public:
    explicit Controller(HWND parent)
        : ComObject(
            { &IID_ICoreWebView2Controller, &IID_ICoreWebView2Controller2, &IID_ICoreWebView2Controller3, &IID_ICoreWebView2Controller4 })
        , m_parent(parent)
    {
    }
    ~Controller() override;

    HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override;
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override;
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double factor) override;
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(
        ICoreWebView2AcceleratorKeyPressedEventHandler* handler, EventRegistrationToken* token) override;
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override;
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override;
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override;
    HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* allow) override;
    HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override;
    HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(
        ICoreWebView2ZoomFactorChangedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(
        ICoreWebView2MoveFocusRequestedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* value) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RasterizationScale(double* scale) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ShouldDetectMonitorScaleChanges(BOOL* value) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE add_RasterizationScaleChanged(
        ICoreWebView2RasterizationScaleChangedEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_RasterizationScaleChanged(EventRegistrationToken token) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_BoundsMode(COREWEBVIEW2_BOUNDS_MODE* boundsMode) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_BoundsMode(COREWEBVIEW2_BOUNDS_MODE boundsMode) override { return E_NOTIMPL; }

    WebView& web_view() { return *m_web_view; }
    HWND view() const { return m_view; }
    HWND parent() const { return m_parent; }
    bool fire_accelerator(ICoreWebView2AcceleratorKeyPressedEventArgs*);
    // The engine makes its window (and registers its drop target on it)
    // only after the controller's completion has run, as the real engine's
    // windows appear while it lays out and loads the page.
    void create_view();
    BOOL external_drop_allowed() const { return m_allow_external_drop; }
    bool gone() const { return m_process != browser_process(); }
    // The browser process took the engine's window with it.
    void lose_view();

private:
    int m_process { browser_process() };
    HWND m_parent;
    // The engine's own window inside the parent's client area.
    HWND m_view { nullptr };
    bool m_closed { false };
    WebView* m_web_view { new WebView() };
    RECT m_bounds {};
    BOOL m_visible { TRUE };
    BOOL m_allow_external_drop { TRUE };
    std::vector<Held<ICoreWebView2AcceleratorKeyPressedEventHandler>> m_accelerator_handlers;
};

// A response the host made; the scenario logs it once the request is complete.
// The engine reads its content only once the request is complete, on a
// thread of its own (read_content).
class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
public:
    Response(int status, std::string reason, std::string headers, IStream* content)
        : ComObject({ &IID_ICoreWebView2WebResourceResponse })
        , status(status)
        , reason(std::move(reason))
        , headers(std::move(headers))
        , m_content(content)
    {
    }
    // Reads the content on another thread; once only.
    void read_content();
    HRESULT STDMETHODCALLTYPE get_Content(IStream** content) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Content(IStream* content) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_StatusCode(int* statusCode) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_StatusCode(int statusCode) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reasonPhrase) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reasonPhrase) override { return E_NOTIMPL; }

    int status;
    std::string reason;
    std::string headers;
    std::string body;

private:
    Held<IStream> m_content;
};

class Environment final : public ComObject<ICoreWebView2Environment> {
public:
    Environment()
        : ComObject({ &IID_ICoreWebView2Environment })
    {
    }
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
        IStream* content, int status, LPCWSTR reason, LPCWSTR headers, ICoreWebView2WebResourceResponse** response) override;
    HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override;
    HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
        ICoreWebView2NewBrowserVersionAvailableEventHandler* eventHandler, EventRegistrationToken* token) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) override { return E_NOTIMPL; }

private:
    int m_process { browser_process() };
};

class NavigationArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
public:
    NavigationArgs(std::wstring uri, UINT64 id)
        : ComObject({ &IID_ICoreWebView2NavigationStartingEventArgs })
        , m_uri(std::move(uri))
        , m_id(id)
    {
    }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(m_uri, uri); }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders** requestHeaders) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override
    {
        *id = m_id;
        return S_OK;
    }

private:
    std::wstring m_uri;
    UINT64 m_id;
};

class ContentLoadingArgs final : public ComObject<ICoreWebView2ContentLoadingEventArgs> {
public:
    explicit ContentLoadingArgs(UINT64 id, bool error_page = false)
        : ComObject({ &IID_ICoreWebView2ContentLoadingEventArgs })
        , m_id(id)
        , m_error_page(error_page)
    {
    }
    HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) override
    {
        *error_page = m_error_page;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override
    {
        *id = m_id;
        return S_OK;
    }

private:
    UINT64 m_id;
    BOOL m_error_page;
};

class NavigationCompletedArgs final : public ComObject<ICoreWebView2NavigationCompletedEventArgs> {
public:
    NavigationCompletedArgs(UINT64 id, bool success)
        : ComObject({ &IID_ICoreWebView2NavigationCompletedEventArgs })
        , m_id(id)
        , m_success(success)
    {
    }
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) override
    {
        *success = m_success;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(COREWEBVIEW2_WEB_ERROR_STATUS* status) override
    {
        *status = m_success ? COREWEBVIEW2_WEB_ERROR_STATUS_UNKNOWN : COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override
    {
        *id = m_id;
        return S_OK;
    }

private:
    UINT64 m_id;
    bool m_success;
};

// What ProcessFailed hands over. As the engine promises, a browser process
// exit always gives the reason "unexpected", an unresponsive page the reason
// "unresponsive" and the exit code STILL_ACTIVE (259). Frame infos are
// given for no kind (the host reads none).
class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs2> {
public:
    ProcessFailedArgs(
        COREWEBVIEW2_PROCESS_FAILED_KIND kind, COREWEBVIEW2_PROCESS_FAILED_REASON reason, int exit_code, std::wstring description)
        : ComObject({ &IID_ICoreWebView2ProcessFailedEventArgs, &IID_ICoreWebView2ProcessFailedEventArgs2 })
        , m_kind(kind)
        , m_reason(reason)
        , m_exit_code(exit_code)
        , m_description(std::move(description))
    {
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED)
            m_reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNEXPECTED;
        if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
            m_reason = COREWEBVIEW2_PROCESS_FAILED_REASON_UNRESPONSIVE;
            m_exit_code = STILL_ACTIVE;
        }
    }
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override
    {
        *kind = m_kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_PROCESS_FAILED_REASON* reason) override
    {
        *reason = m_reason;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ExitCode(int* exit_code) override
    {
        *exit_code = m_exit_code;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ProcessDescription(LPWSTR* description) override { return copy_out(m_description, description); }
    HRESULT STDMETHODCALLTYPE get_FrameInfosForFailedProcess(ICoreWebView2FrameInfoCollection** frames) override
    {
        *frames = nullptr;
        return S_OK;
    }

private:
    COREWEBVIEW2_PROCESS_FAILED_KIND m_kind;
    COREWEBVIEW2_PROCESS_FAILED_REASON m_reason;
    int m_exit_code;
    std::wstring m_description;
};

// The controller the host created last; the scenario drives it.
Controller* current_controller();

// A web message from the top-level document, as the page's
// chrome.webview.postMessageWithAdditionalObjects sends it: `files` become
// File objects (none for postMessage).
void post_from_page(WebView&, std::wstring const& text, std::vector<std::wstring> const& files = {});

// The clipboard format that marks a drag that started inside the page
// (text or an HTML5 draggable), which is no external drop.
UINT in_page_drag_format();
// The clipboard format of a dragged link (a browser's address, say).
UINT link_format();

} // namespace scripted_engine
