#include "platform/win32/webview2/webview2_host.h"
#include "platform/win32/webview2/com_handler.h"
#include "platform/win32/webview2/creation_failure.h"
#include "platform/win32/webview2/file_drag_messages.h"
#include "context/scripts/endpoint_scripts.h"
#include "platform/win32/webview2/scheme_address.h"
#include "platform/win32/webview2/web_message.h"
#include "platform/win32/webview2/webview2_downloads.h"
#include "platform/win32/webview2/webview2_environments.h"
#include "platform/win32/webview2/webview2_process_failures.h"
#include "platform/win32/webview2/webview2_request.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"

#include <utility>

namespace casement::platform {

namespace {

using NavigationStarting = ComHandler<ICoreWebView2NavigationStartingEventHandler, IID_ICoreWebView2NavigationStartingEventHandler,
    ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using NavigationCompleted = ComHandler<ICoreWebView2NavigationCompletedEventHandler, IID_ICoreWebView2NavigationCompletedEventHandler,
    ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;
using NewWindowRequested = ComHandler<ICoreWebView2NewWindowRequestedEventHandler, IID_ICoreWebView2NewWindowRequestedEventHandler,
    ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using DevToolsMethodCompleted = ComHandler<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler,
    IID_ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, HRESULT, LPCWSTR>;

template<typename Interface> ComPtr<Interface> query(IUnknown* object, IID const& id)
{
    ComPtr<Interface> result;
    if (object)
        object->QueryInterface(id, reinterpret_cast<void**>(result.GetAddressOf()));
    return result;
}

} // namespace

ErrorOr<std::unique_ptr<WebView2Host>> WebView2Host::create(
    WebView2Environments& environments, Win32Window& window, WindowConfig const& config, WebViewSetup const& setup)
{
    std::unique_ptr<WebView2Host> host(new WebView2Host(environments, window));
    auto address = utf8_to_wide(config.url.href());
    if (!address)
        return Error::invalid_input("the window's address is not valid UTF-8");
    host->m_address = std::move(*address);
    host->m_scripts.push_back(utf8_to_wide(engine_message_endpoint_script()).value_or(L""));
    if (config.drag_drop_enabled)
        host->m_scripts.push_back(utf8_to_wide(file_drop_forwarder_script()).value_or(L""));
    for (auto const& script : setup.startup_scripts) {
        auto wide = utf8_to_wide(script);
        if (!wide)
            return Error::invalid_input("a start-up script is not valid UTF-8");
        host->m_scripts.push_back(std::move(*wide));
    }
    host->m_schemes = setup.schemes;
    host->m_settings = Settings {
        .scripts_enabled = !config.javascript_disabled,
        .zoom_control_enabled = config.zoom_hotkeys_enabled,
        .autofill_enabled = config.general_autofill_enabled,
        .transparent = config.transparent,
        .take_file_drops = config.drag_drop_enabled,
        .https = config.use_https_scheme,
        .user_agent = config.user_agent ? utf8_to_wide(*config.user_agent) : std::nullopt,
    };
    host->m_visible = config.visible;
    host->m_data_folder = setup.data_folder;
    host->m_browser_arguments = setup.browser_arguments;
    host->start_environment();
    return host;
}

void WebView2Host::start_environment()
{
    std::weak_ptr<WebView2Host*> self = m_self;
    m_environments.with_environment(m_data_folder, m_browser_arguments, [self](HRESULT result, ICoreWebView2Environment* environment) {
        if (auto alive = self.lock())
            (*alive)->environment_ready(result, environment);
    });
}

WebView2Host::~WebView2Host()
{
    close();
}

void WebView2Host::failed(char const* step, HRESULT result)
{
    // Without its web view the window shows nothing: the program cannot go on.
    report_creation_failure(m_window, step, result);
}

void WebView2Host::environment_ready(HRESULT result, ICoreWebView2Environment* environment)
{
    if (m_closed)
        return;
    if (FAILED(result) || !environment)
        return failed("creating the engine environment", FAILED(result) ? result : E_UNEXPECTED);
    m_environment = environment;
    std::weak_ptr<WebView2Host*> self = m_self;
    HRESULT started = with_handler(ControllerCreated::make([self](HRESULT created, ICoreWebView2Controller* controller) -> HRESULT {
        if (auto host = self.lock())
            (*host)->controller_ready(created, controller);
        return S_OK;
    }),
        [&](auto* handler) { return environment->CreateCoreWebView2Controller(m_window.handle(), handler); });
    if (FAILED(started))
        failed("creating the web view", started);
}

void WebView2Host::controller_ready(HRESULT result, ICoreWebView2Controller* controller)
{
    if (m_closed) {
        if (controller)
            controller->Close();
        return;
    }
    // The window is being destroyed, and the creation with it.
    if (result == E_ABORT)
        return;
    if (FAILED(result) || !controller) {
        HRESULT failure = FAILED(result) ? result : E_UNEXPECTED;
        // Retried once, from a new environment: the runtime the old one
        // ran may have been updated away. Mismatched options stay so.
        if (!m_retried && failure != HRESULT_FROM_WIN32(ERROR_INVALID_STATE)) {
            m_retried = true;
            m_environments.renew(m_data_folder, m_environment.Get());
            m_environment.Reset();
            return start_environment();
        }
        return failed("creating the web view", failure);
    }
    m_controller = controller;
    if (FAILED(controller->get_CoreWebView2(&m_web_view)) || !m_web_view)
        return failed("reaching the web view", E_UNEXPECTED);
    if (HRESULT configured = configure(); FAILED(configured))
        return failed("setting up the web view", configured);
    // The window took the focus before its web view existed: hand it on,
    // so that keys reach the page from the start.
    if (GetFocus() == m_window.handle())
        window_focused();
    install_script(0);
}

HRESULT WebView2Host::configure()
{
    ComPtr<ICoreWebView2Settings> settings;
    if (HRESULT result = m_web_view->get_Settings(&settings); FAILED(result) || !settings)
        return FAILED(result) ? result : E_UNEXPECTED;
    // Developer tools stay off for every web view, whatever the entry says.
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_IsZoomControlEnabled(m_settings.zoom_control_enabled);
    settings->put_IsScriptEnabled(m_settings.scripts_enabled);
    settings->put_IsWebMessageEnabled(TRUE);
    // No status bubble over the page (the Linux edition shows none either):
    // the page is the application, and a link's address is not news there.
    settings->put_IsStatusBarEnabled(FALSE);
    if (m_settings.user_agent) {
        if (auto settings2 = query<ICoreWebView2Settings2>(settings.Get(), IID_ICoreWebView2Settings2))
            settings2->put_UserAgent(m_settings.user_agent->c_str());
    }
    if (!m_settings.autofill_enabled) {
        if (auto settings4 = query<ICoreWebView2Settings4>(settings.Get(), IID_ICoreWebView2Settings4))
            settings4->put_IsGeneralAutofillEnabled(FALSE);
    }
    // A web view made anew gets what the shell changed since start.
    if (m_background)
        set_background(*m_background);
    else if (m_settings.transparent)
        set_background(Rgba { 0, 0, 0, 0 });
    if (m_zoom)
        m_controller->put_ZoomFactor(*m_zoom);
    if (m_settings.take_file_drops) {
        // Files dropped on the window are the shell's: they come in through
        // the engine's own drop target and the page's forwarder, which keeps
        // the engine from opening them in place of the page.
        if (auto controller4 = query<ICoreWebView2Controller4>(m_controller.Get(), IID_ICoreWebView2Controller4))
            controller4->put_AllowExternalDrop(TRUE);
    }
    client_area_changed();

    std::weak_ptr<WebView2Host*> self = m_self;
    EventRegistrationToken token {};
    // Requests to the shell's addresses are heard from every frame, of any
    // origin, and every worker: the older filter misses frames of other
    // origins, whose requests, invocation key included, would go on to the
    // network. A runtime without this filter gets no page at all. Both the
    // http and the https form are heard, so that neither ever leaves the
    // machine's engine; the form the shell does not use is refused.
    auto web_view22 = query<ICoreWebView2_22>(m_web_view.Get(), IID_ICoreWebView2_22);
    if (!web_view22)
        return E_NOINTERFACE;
    for (auto const& scheme : m_schemes) {
        for (bool https : { false, true }) {
            auto filter = utf8_to_wide(scheme_filter(scheme, https)).value_or(L"");
            if (HRESULT result = web_view22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                    filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
                FAILED(result))
                return result;
        }
    }
    HRESULT result = with_handler(ResourceRequested::make([self](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* arguments) {
        auto host = self.lock();
        return host ? (*host)->resource_requested(arguments) : S_OK;
    }),
        [&](auto* handler) { return m_web_view->add_WebResourceRequested(handler, &token); });
    if (FAILED(result))
        return result;
    result = with_handler(MessageReceived::make([self](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* arguments) {
        auto host = self.lock();
        return host ? (*host)->message_received(arguments) : S_OK;
    }),
        [&](auto* handler) { return m_web_view->add_WebMessageReceived(handler, &token); });
    if (FAILED(result))
        return result;
    // Frames post through their own channels, which name the frame's
    // document; answers go back to that document alone.
    result = m_frames.attach(m_web_view.Get(), [self](std::string message, std::string document_address, uint64_t frame) {
        if (auto host = self.lock())
            (*host)->frame_message_received(std::move(message), std::move(document_address), frame);
    });
    if (FAILED(result))
        return result;
    // A new document is committed when its content starts loading: from
    // then on calls are judged by its origin, and nothing queued for the
    // previous document may reach it.
    result = with_handler(ContentLoading::make([self](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* arguments) {
        if (auto host = self.lock())
            (*host)->document_committed(arguments);
        return S_OK;
    }),
        [&](auto* handler) { return m_web_view->add_ContentLoading(handler, &token); });
    if (FAILED(result))
        return result;
    result = with_handler(NavigationStarting::make([self](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* arguments) {
        if (auto host = self.lock())
            (*host)->navigation_started(arguments);
        return S_OK;
    }),
        [&](auto* handler) { return m_web_view->add_NavigationStarting(handler, &token); });
    if (FAILED(result))
        return result;
    result = with_handler(NavigationCompleted::make([self](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* arguments) {
        if (auto host = self.lock())
            (*host)->navigation_completed(arguments);
        return S_OK;
    }),
        [&](auto* handler) { return m_web_view->add_NavigationCompleted(handler, &token); });
    if (FAILED(result))
        return result;
    // The engine's processes failing: the shell decides, this host carries
    // it out (webview2_recovery.cpp).
    result = with_handler(ProcessFailed::make([self](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* arguments) {
        auto host = self.lock();
        return host ? (*host)->process_failed(arguments) : S_OK;
    }),
        [&](auto* handler) { return m_web_view->add_ProcessFailed(handler, &token); });
    if (FAILED(result))
        return result;
    // A page opens no window of its own, as on Linux: an engine popup would
    // have none of the shell's start-up scripts or download rules.
    result = with_handler(NewWindowRequested::make([](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* arguments) {
        return arguments ? arguments->put_Handled(TRUE) : S_OK;
    }),
        [&](auto* handler) { return m_web_view->add_NewWindowRequested(handler, &token); });
    if (FAILED(result))
        return result;
    // Downloads go into the user's Downloads folder under a name of the
    // shell's choosing, never where the page's name would put them.
    if (auto web_view4 = query<ICoreWebView2_4>(m_web_view.Get(), IID_ICoreWebView2_4)) {
        result = with_handler(DownloadStarting::make([](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* arguments) {
            return take_download(arguments);
        }),
            [&](auto* handler) { return web_view4->add_DownloadStarting(handler, &token); });
        if (FAILED(result))
            return result;
    }
    return with_handler(
        AcceleratorKeyPressed::make([self](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* arguments) {
            auto host = self.lock();
            return host ? (*host)->accelerator_pressed(arguments) : S_OK;
        }),
        [&](auto* handler) { return m_controller->add_AcceleratorKeyPressed(handler, &token); });
}

// The scripts go in one after the other, so the engine keeps their order;
// the page is loaded once the last one is in.
void WebView2Host::install_script(size_t index)
{
    if (m_closed)
        return;
    if (index == m_scripts.size())
        return navigate();
    std::weak_ptr<WebView2Host*> self = m_self;
    HRESULT started = with_handler(ScriptAdded::make([self, index](HRESULT result, LPCWSTR) -> HRESULT {
        auto host = self.lock();
        if (!host)
            return S_OK;
        if (FAILED(result))
            (*host)->failed("installing a start-up script", result);
        else
            (*host)->install_script(index + 1);
        return S_OK;
    }),
        [&](auto* handler) { return m_web_view->AddScriptToExecuteOnDocumentCreated(m_scripts[index].c_str(), handler); });
    if (FAILED(started))
        failed("installing a start-up script", started);
}

// To the window's address at first; after a restart, back to the last page
// shown.
void WebView2Host::navigate()
{
    m_navigated = true;
    auto const& address = m_restart_address ? *m_restart_address : m_address;
    if (HRESULT result = m_web_view->Navigate(address.c_str()); FAILED(result))
        failed("loading the page", result);
}

// Every request the filters route here gets a response (refuse_request):
// one let go without would reach the network.
HRESULT WebView2Host::resource_requested(ICoreWebView2WebResourceRequestedEventArgs* arguments)
{
    if (!arguments)
        return S_OK;
    auto* client = m_window.client();
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (!client || FAILED(arguments->get_Request(&request)) || !request) {
        refuse_request(m_environment.Get(), arguments, 404);
        return S_OK;
    }
    // Shared and service workers belong to no one web view (the engine
    // raises their requests in every web view of the environment) and
    // never hold the invocation key: none of their requests is served. A
    // page whose service worker relays its calls falls back to the message
    // channel.
    if (auto arguments2 = query<ICoreWebView2WebResourceRequestedEventArgs2>(arguments, IID_ICoreWebView2WebResourceRequestedEventArgs2)) {
        COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source = COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
        if (FAILED(arguments2->get_RequestedSourceKind(&source)) || source != COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT) {
            refuse_request(m_environment.Get(), arguments, 403);
            return S_OK;
        }
    }
    auto read = read_engine_request(request.Get(), m_schemes, m_settings.https);
    if (!read) {
        refuse_request(m_environment.Get(), arguments, 404);
        return S_OK;
    }
    // A call without its Origin or its body is never run: the page's fetch
    // rejects, and the page sends the call through the message channel.
    if (!handed_over_whole(*read)) {
        refuse_request(m_environment.Get(), arguments, 400);
        return S_OK;
    }
    ComPtr<ICoreWebView2Deferral> deferral;
    if (FAILED(arguments->GetDeferral(&deferral)) || !deferral) {
        refuse_request(m_environment.Get(), arguments, 500);
        return S_OK;
    }
    auto respond = deferred_responder(m_window.backend(), m_engine_alive, m_environment, arguments, std::move(deferral));
    // The shell's command runs from the main loop, after this callback: a
    // command may run a modal loop (a popup menu), which must never run
    // inside an engine callback. Dropping the responder answers 500.
    auto work = std::make_shared<EngineRequest>(std::move(*read));
    m_window.backend().post_to_main([self = std::weak_ptr<WebView2Host*>(m_self), document = m_document, work, respond]() mutable {
        auto host = self.lock();
        if (!host || (*host)->m_closed || (*host)->m_document != document)
            return;
        if (auto* shell = (*host)->m_window.client())
            shell->scheme_request((*host)->m_window, work->scheme, std::move(work->request), std::move(respond));
    });
    return S_OK;
}

// Only the top-level document's messages reach this event, and the address
// is the engine's record of that document, not anything the page says: the
// engine names the sender, so its calls need no invocation key.
HRESULT WebView2Host::message_received(ICoreWebView2WebMessageReceivedEventArgs* arguments)
{
    auto* client = m_window.client();
    auto read = client ? read_web_message(arguments) : std::nullopt;
    if (!read)
        return S_OK;
    std::string message = std::move(read->text);
    std::string document_address = std::move(read->document_address);
    // The file drop forwarder's reports are the window's drag events, never
    // the bridge's.
    if (is_file_drag_message(message)) {
        if (!m_settings.take_file_drops)
            return S_OK;
        if (auto event = read_file_drag_message(message, arguments))
            client->window_event(m_window, *event);
        return S_OK;
    }
    // Handled from the main loop, as requests are; a message whose document
    // was replaced meanwhile has nobody to answer.
    m_window.backend().post_to_main([self = std::weak_ptr<WebView2Host*>(m_self), document = m_document, message = std::move(message),
                                        document_address = std::move(document_address)]() mutable {
        auto host = self.lock();
        if (!host || (*host)->m_closed || (*host)->m_document != document)
            return;
        if (auto* shell = (*host)->m_window.client())
            shell->sender_named_message((*host)->m_window, std::move(message), std::move(document_address), kTopDocument);
    });
    return S_OK;
}

// A frame document's message, named by the frame's own channel. Handled
// from the main loop, as the top-level document's are; a frame belongs to
// the top-level document it was heard in.
void WebView2Host::frame_message_received(std::string message, std::string document_address, uint64_t frame)
{
    // The file drop forwarder reports only from the top-level document.
    if (!m_window.client() || is_file_drag_message(message))
        return;
    m_window.backend().post_to_main([self = std::weak_ptr<WebView2Host*>(m_self), document = m_document, message = std::move(message),
                                        document_address = std::move(document_address), frame]() mutable {
        auto host = self.lock();
        if (!host || (*host)->m_closed || (*host)->m_document != document)
            return;
        if (auto* shell = (*host)->m_window.client())
            shell->sender_named_message((*host)->m_window, std::move(message), std::move(document_address), frame);
    });
}

void WebView2Host::navigation_started(ICoreWebView2NavigationStartingEventArgs* arguments)
{
    UINT64 navigation = 0;
    if (arguments && SUCCEEDED(arguments->get_NavigationId(&navigation)))
        m_navigation.started(navigation);
}

void WebView2Host::navigation_completed(ICoreWebView2NavigationCompletedEventArgs* arguments)
{
    UINT64 navigation = 0;
    if (!arguments || FAILED(arguments->get_NavigationId(&navigation)))
        return;
    // Ended without a new document: the one shown stayed, and gets what was
    // held for it.
    for (auto const& script : m_navigation.completed(navigation)) {
        if (m_closed)
            return;
        m_web_view->ExecuteScript(script.c_str(), nullptr);
    }
}

void WebView2Host::document_committed(ICoreWebView2ContentLoadingEventArgs* arguments)
{
    UINT64 navigation = 0;
    if (arguments && SUCCEEDED(arguments->get_NavigationId(&navigation)))
        m_navigation.committed(navigation);
    ++m_document;
    LPWSTR source = nullptr;
    if (SUCCEEDED(m_web_view->get_Source(&source)) && source)
        m_document_address = wide_to_utf8(source);
    else
        m_document_address.reset();
    CoTaskMemFree(source);
    // The engine's error page (after a page process died, or a failed
    // load) is not where a restart should go.
    BOOL error_page = FALSE;
    if (arguments)
        arguments->get_IsErrorPage(&error_page);
    if (!error_page && m_document_address)
        m_restart_address = utf8_to_wide(*m_document_address);
    // A page that commits a document runs again.
    if (m_watching) {
        m_watching = false;
        report_failure({ EngineFailure::Kind::PageResponsive, "a new document committed" });
    }
    if (auto* client = m_window.client())
        client->page_load_started(m_window);
}

// Keys pressed inside the web view reach the window's menu accelerators.
HRESULT WebView2Host::accelerator_pressed(ICoreWebView2AcceleratorKeyPressedEventArgs* arguments)
{
    COREWEBVIEW2_KEY_EVENT_KIND kind {};
    UINT key = 0;
    INT lparam = 0;
    if (!arguments || FAILED(arguments->get_KeyEventKind(&kind)) || FAILED(arguments->get_VirtualKey(&key))
        || FAILED(arguments->get_KeyEventLParam(&lparam)))
        return S_OK;
    if (kind != COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN && kind != COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN)
        return S_OK;
    MSG message {};
    message.hwnd = m_window.handle();
    message.message = kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN ? WM_KEYDOWN : WM_SYSKEYDOWN;
    message.wParam = key;
    message.lParam = lparam;
    if (m_window.backend().win32_menus().translate_accelerator_later(message))
        arguments->put_Handled(TRUE);
    return S_OK;
}

void WebView2Host::evaluate_script(std::string const& script)
{
    // Before the first navigation there is no page to run it in.
    if (m_closed || !m_navigated)
        return;
    auto wide = utf8_to_wide(script);
    if (!wide)
        return;
    // Between a navigation's start and its commit the engine would run it in
    // the next document.
    if (m_navigation.open())
        return m_navigation.hold(std::move(*wide));
    m_web_view->ExecuteScript(wide->c_str(), nullptr);
}

void WebView2Host::evaluate_script_in_frame(uint64_t frame, std::string const& script)
{
    if (m_closed)
        return;
    if (auto wide = utf8_to_wide(script))
        m_frames.evaluate(frame, *wide);
}

void WebView2Host::client_area_changed()
{
    if (!m_controller)
        return;
    if (IsIconic(m_window.handle())) {
        // Nothing to draw while minimised.
        m_controller->put_IsVisible(FALSE);
        return;
    }
    RECT bounds {};
    GetClientRect(m_window.handle(), &bounds);
    m_controller->put_Bounds(bounds);
    m_controller->put_IsVisible(m_visible);
}

void WebView2Host::window_moved()
{
    if (m_controller)
        m_controller->NotifyParentWindowPositionChanged();
}

void WebView2Host::window_focused()
{
    if (m_controller && m_visible)
        m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void WebView2Host::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // A question about the page goes with it.
    if (m_notice)
        std::exchange(m_notice, nullptr)->withdraw();
    if (m_offer)
        std::exchange(m_offer, nullptr)->withdraw();
    m_navigation.clear();
    m_frames.clear();
    if (m_controller)
        m_controller->Close();
    m_web_view.Reset();
    m_controller.Reset();
    m_environment.Reset();
}

bool WebView2Host::set_visible(bool visible)
{
    m_visible = visible;
    client_area_changed();
    return true;
}

bool WebView2Host::focus()
{
    window_focused();
    return true;
}

bool WebView2Host::set_zoom(double factor)
{
    m_zoom = factor;
    return !m_controller || SUCCEEDED(m_controller->put_ZoomFactor(factor));
}

// The engine draws its background either opaque or fully transparent.
bool WebView2Host::set_background(std::optional<Rgba> color)
{
    m_background = color;
    if (!m_controller)
        return true;
    auto controller2 = query<ICoreWebView2Controller2>(m_controller.Get(), IID_ICoreWebView2Controller2);
    if (!controller2)
        return false;
    Rgba chosen = color.value_or(Rgba { 255, 255, 255, 255 });
    COREWEBVIEW2_COLOR engine_color { static_cast<BYTE>(chosen.alpha == 0 ? 0 : 255), chosen.red, chosen.green, chosen.blue };
    return SUCCEEDED(controller2->put_DefaultBackgroundColor(engine_color));
}

bool WebView2Host::clear_browsing_data()
{
    auto web_view13 = query<ICoreWebView2_13>(m_web_view.Get(), IID_ICoreWebView2_13);
    ComPtr<ICoreWebView2Profile> profile;
    if (!web_view13 || FAILED(web_view13->get_Profile(&profile)))
        return false;
    auto profile2 = query<ICoreWebView2Profile2>(profile.Get(), IID_ICoreWebView2Profile2);
    if (!profile2)
        return false;
    using Cleared = ComHandler<ICoreWebView2ClearBrowsingDataCompletedHandler, IID_ICoreWebView2ClearBrowsingDataCompletedHandler, HRESULT>;
    return SUCCEEDED(
        with_handler(Cleared::make([](HRESULT) { return S_OK; }), [&](auto* handler) { return profile2->ClearBrowsingDataAll(handler); }));
}

// The engine's editing commands ride on a key event without a key, which
// the engine gives to the page's focused element. The protocol call is the
// host's own: it does not depend on the developer tools being enabled,
// which only govern what the user may open.
void WebView2Host::edit(char const* command)
{
    if (m_closed || !m_web_view)
        return;
    std::wstring name = utf8_to_wide(command).value_or(L"");
    std::wstring down = L"{\"type\":\"rawKeyDown\",\"commands\":[\"" + name + L"\"]}";
    auto ignore = [] { return DevToolsMethodCompleted::make([](HRESULT, LPCWSTR) { return S_OK; }); };
    with_handler(
        ignore(), [&](auto* handler) { return m_web_view->CallDevToolsProtocolMethod(L"Input.dispatchKeyEvent", down.c_str(), handler); });
    with_handler(ignore(),
        [&](auto* handler) { return m_web_view->CallDevToolsProtocolMethod(L"Input.dispatchKeyEvent", L"{\"type\":\"keyUp\"}", handler); });
}

bool WebView2Host::print()
{
    auto web_view16 = query<ICoreWebView2_16>(m_web_view.Get(), IID_ICoreWebView2_16);
    return web_view16 && SUCCEEDED(web_view16->ShowPrintUI(COREWEBVIEW2_PRINT_DIALOG_KIND_BROWSER));
}

} // namespace casement::platform
