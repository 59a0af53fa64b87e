// How one window's web view lives through the failures of the engine's
// processes. The engine reports them through ProcessFailed; the shell's
// policy (WebViewClient::engine_failed) decides, and calls back the
// window's recovery calls, which land here. Nothing here waits on the
// engine: reports reach the shell from the main loop, never inside the
// engine's callback, and the dialogs run their own loop from a timer.

#include "platform/win32/webview2/com_handler.h"
#include "platform/win32/webview2/webview2_environments.h"
#include "platform/win32/webview2/webview2_host.h"
#include "platform/win32/webview2/webview2_process_failures.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_window.h"

#include <utility>

namespace casement::platform {

namespace {

using ProbeCompleted
    = ComHandler<ICoreWebView2ExecuteScriptCompletedHandler, IID_ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;

RecoveryDialog::Texts dialog_texts(
    std::string const& title, std::string const& message, std::string const& primary, std::string const& secondary = {})
{
    return { utf8_to_wide(title).value_or(L""), utf8_to_wide(message).value_or(L""), utf8_to_wide(primary).value_or(L""),
        utf8_to_wide(secondary).value_or(L"") };
}

} // namespace

// Inside the engine's callback only what cannot wait happens: the event's
// arguments are read (they are valid only now), and a dead browser
// process's objects are let go of, so that nothing calls them again.
HRESULT WebView2Host::process_failed(ICoreWebView2ProcessFailedEventArgs* arguments)
{
    if (m_closed)
        return S_OK;
    auto failure = read_process_failure(arguments);
    if (!failure)
        return S_OK;
    if (failure->kind == EngineFailure::Kind::BrowserProcessGone)
        browser_process_lost();
    if (failure->kind == EngineFailure::Kind::PageProcessGone)
        m_watching = false;
    report_failure(*failure);
    return S_OK;
}

void WebView2Host::report_failure(EngineFailure const& failure)
{
    m_window.backend().post_to_main([lifetime = std::weak_ptr<WebView2Host*>(m_lifetime), failure] {
        auto host = lifetime.lock();
        if (!host || (*host)->m_closed)
            return;
        auto& self = **host;
        if (auto* client = self.m_window.client())
            client->engine_failed(self.m_window, failure);
        // The engine says no more than that the page is silent, again every
        // few seconds while it stays so; a script it runs shows it answers.
        if (failure.kind == EngineFailure::Kind::PageUnresponsive)
            self.watch_for_answer();
    });
}

void WebView2Host::browser_process_lost()
{
    m_browser_gone = true;
    *m_engine_alive = false;
    m_engine_alive = std::make_shared<bool>(true);
    m_navigated = false;
    m_watching = false;
    m_navigation.clear();
    m_frames.clear();
    // Handlers still registered on the dead web view, and work posted for
    // its documents, find nothing from now on.
    m_self = std::make_shared<WebView2Host*>(this);
    // The web view is closed with its process: no Close, no more calls.
    m_web_view.Reset();
    m_controller.Reset();
}

void WebView2Host::watch_for_answer()
{
    // Without a document to probe now, the next report tries again.
    if (m_watching || m_closed || !m_web_view || !m_navigated || m_navigation.open())
        return;
    m_watching = true;
    auto document = m_document;
    probe_page([lifetime = std::weak_ptr<WebView2Host*>(m_lifetime), document] {
        auto host = lifetime.lock();
        if (!host || !(*host)->m_watching || (*host)->m_document != document)
            return;
        (*host)->m_watching = false;
        if (auto* client = (*host)->m_window.client())
            client->engine_failed((*host)->m_window, { EngineFailure::Kind::PageResponsive, "the page ran a script again" });
    });
}

void WebView2Host::restart_page()
{
    if (m_closed)
        return;
    // The notice and the offer are about the page that goes now.
    if (m_notice)
        std::exchange(m_notice, nullptr)->withdraw();
    if (m_offer)
        std::exchange(m_offer, nullptr)->withdraw();
    m_watching = false;
    if (m_browser_gone)
        return make_anew();
    // Still being made: it loads its page when it is ready.
    if (!m_web_view || !m_navigated)
        return;
    navigate();
}

// The same path as at start: the environment of the data folder (a new
// one: the cached one died with its browser process), the controller, the
// settings, handlers, filters and scripts, then the page the window showed
// last. A failure on the way ends the program as a failed start does.
void WebView2Host::make_anew()
{
    m_browser_gone = false;
    m_environments.renew(m_data_folder, m_environment.Get());
    m_environment.Reset();
    m_retried = false;
    start_environment();
}

void WebView2Host::probe_page(std::function<void()> answered)
{
    // A page that is gone, not loaded yet, or about to be replaced, never
    // answers for the document shown now.
    if (m_closed || !m_web_view || !m_navigated || m_navigation.open())
        return;
    auto document = m_document;
    auto& backend = m_window.backend();
    with_handler(ProbeCompleted::make(
                     [&backend, self = std::weak_ptr<WebView2Host*>(m_self), document, answered](HRESULT result, LPCWSTR) -> HRESULT {
                         if (FAILED(result))
                             return S_OK;
                         backend.post_to_main([self, document, answered] {
                             auto host = self.lock();
                             if (host && !(*host)->m_closed && (*host)->m_document == document)
                                 answered();
                         });
                         return S_OK;
                     }),
        [&](auto* handler) { return m_web_view->ExecuteScript(L"0", handler); });
}

void WebView2Host::show_dialog(
    std::shared_ptr<RecoveryDialog> dialog, RecoveryDialog::Texts texts, std::function<void(RecoveryDialog::Answer)> answered)
{
    // From a timer of its own, so that no other posted work waits behind
    // the dialog's loop.
    m_window.backend().post_to_main_after(std::chrono::milliseconds(0),
        [lifetime = std::weak_ptr<WebView2Host*>(m_lifetime), dialog, texts = std::move(texts), answered = std::move(answered)] {
            auto host = lifetime.lock();
            if (!host || (*host)->m_closed || dialog->withdrawn())
                return;
            HWND owner = (*host)->m_window.handle();
            host.reset();
            auto answer = dialog->show(owner, texts);
            // The window may have gone while the dialog was up.
            host = lifetime.lock();
            if (!host || (*host)->m_closed || answer == RecoveryDialog::Answer::Withdrawn)
                return;
            answered(answer);
        });
}

void WebView2Host::show_page_failure(PageFailureNotice const& notice)
{
    if (m_closed || m_notice)
        return;
    withdraw_wait_offer();
    auto dialog = std::make_shared<RecoveryDialog>();
    m_notice = dialog;
    show_dialog(dialog, dialog_texts(notice.title, notice.message, notice.reload_label), [this, dialog](RecoveryDialog::Answer answer) {
        if (m_notice == dialog)
            m_notice.reset();
        if (answer == RecoveryDialog::Answer::Primary)
            return restart_page();
        // Dismissed: the page stays dead, and so the window closes, as the
        // user asked to be rid of the notice.
        PostMessageW(m_window.handle(), WM_CLOSE, 0, 0);
    });
}

void WebView2Host::offer_wait_or_reload(WaitOrReloadOffer const& offer, std::function<void(bool reload)> choice)
{
    if (m_closed)
        return;
    withdraw_wait_offer();
    auto dialog = std::make_shared<RecoveryDialog>();
    m_offer = dialog;
    show_dialog(dialog, dialog_texts(offer.title, offer.message, offer.wait_label, offer.reload_label),
        [this, dialog, choice = std::move(choice)](RecoveryDialog::Answer answer) {
            if (m_offer == dialog)
                m_offer.reset();
            bool reload = answer == RecoveryDialog::Answer::Secondary;
            if (reload)
                restart_page();
            choice(reload);
        });
}

void WebView2Host::withdraw_wait_offer()
{
    if (m_offer)
        std::exchange(m_offer, nullptr)->withdraw();
}

} // namespace casement::platform
