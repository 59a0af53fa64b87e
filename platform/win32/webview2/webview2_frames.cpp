#include "platform/win32/webview2/webview2_frames.h"
#include "platform/win32/webview2/com_handler.h"
#include "platform/win32/webview2/web_message.h"
#include "platform/win32/win32_text.h"

namespace casement::platform {

namespace {

using FrameCreated = ComHandler<ICoreWebView2FrameCreatedEventHandler, IID_ICoreWebView2FrameCreatedEventHandler, ICoreWebView2*,
    ICoreWebView2FrameCreatedEventArgs*>;
using FrameDestroyed
    = ComHandler<ICoreWebView2FrameDestroyedEventHandler, IID_ICoreWebView2FrameDestroyedEventHandler, ICoreWebView2Frame*, IUnknown*>;
using FrameNavigationStarting = ComHandler<ICoreWebView2FrameNavigationStartingEventHandler,
    IID_ICoreWebView2FrameNavigationStartingEventHandler, ICoreWebView2Frame*, ICoreWebView2NavigationStartingEventArgs*>;
using FrameContentLoading = ComHandler<ICoreWebView2FrameContentLoadingEventHandler, IID_ICoreWebView2FrameContentLoadingEventHandler,
    ICoreWebView2Frame*, ICoreWebView2ContentLoadingEventArgs*>;
using FrameMessageReceived = ComHandler<ICoreWebView2FrameWebMessageReceivedEventHandler,
    IID_ICoreWebView2FrameWebMessageReceivedEventHandler, ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs*>;

ComPtr<ICoreWebView2Frame2> frame2_of(ICoreWebView2Frame* frame)
{
    ComPtr<ICoreWebView2Frame2> frame2;
    if (frame)
        frame->QueryInterface(IID_ICoreWebView2Frame2, reinterpret_cast<void**>(frame2.GetAddressOf()));
    return frame2;
}

} // namespace

HRESULT WebView2Frames::attach(ICoreWebView2* web_view, MessageSink sink)
{
    m_sink = std::move(sink);
    ComPtr<ICoreWebView2_4> web_view4;
    if (!web_view || FAILED(web_view->QueryInterface(IID_ICoreWebView2_4, reinterpret_cast<void**>(web_view4.GetAddressOf())))
        || !web_view4)
        return S_OK;
    std::weak_ptr<WebView2Frames*> self = m_self;
    EventRegistrationToken token {};
    return with_handler(FrameCreated::make([self](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* arguments) -> HRESULT {
        auto frames = self.lock();
        ComPtr<ICoreWebView2Frame> frame;
        if (!frames || !arguments || FAILED(arguments->get_Frame(&frame)) || !frame)
            return S_OK;
        return (*frames)->frame_created(frame.Get());
    }),
        [&](auto* handler) { return web_view4->add_FrameCreated(handler, &token); });
}

HRESULT WebView2Frames::frame_created(ICoreWebView2Frame* frame)
{
    auto frame2 = frame2_of(frame);
    if (!frame2)
        return S_OK;
    auto current = std::make_shared<Current>();
    std::weak_ptr<WebView2Frames*> self = m_self;
    EventRegistrationToken token {};
    // The handlers get the frame as their sender: holding it here would keep
    // it (and them) alive for good.
    with_handler(FrameNavigationStarting::make([self, current](ICoreWebView2Frame*, ICoreWebView2NavigationStartingEventArgs*) {
        if (auto frames = self.lock())
            (*frames)->retire(*current);
        return S_OK;
    }),
        [&](auto* handler) { return frame2->add_NavigationStarting(handler, &token); });
    with_handler(FrameContentLoading::make([self, current](ICoreWebView2Frame* sender, ICoreWebView2ContentLoadingEventArgs*) {
        if (auto frames = self.lock())
            (*frames)->commit(*current, frame2_of(sender).Get());
        return S_OK;
    }),
        [&](auto* handler) { return frame2->add_ContentLoading(handler, &token); });
    with_handler(FrameDestroyed::make([self, current](ICoreWebView2Frame*, IUnknown*) {
        if (auto frames = self.lock())
            (*frames)->retire(*current);
        return S_OK;
    }),
        [&](auto* handler) { return frame2->add_Destroyed(handler, &token); });
    with_handler(FrameMessageReceived::make([self, current](ICoreWebView2Frame*, ICoreWebView2WebMessageReceivedEventArgs* arguments) {
        auto frames = self.lock();
        // A document whose successor is on its way has nobody to answer.
        if (!frames || current->token == 0)
            return S_OK;
        auto message = read_web_message(arguments);
        if (message && (*frames)->m_sink)
            (*frames)->m_sink(std::move(message->text), std::move(message->document_address), current->token);
        return S_OK;
    }),
        [&](auto* handler) { return frame2->add_WebMessageReceived(handler, &token); });
    // Whatever the frame shows now is its first document.
    commit(*current, frame2.Get());
    return S_OK;
}

void WebView2Frames::retire(Current& current)
{
    if (current.token != 0)
        m_documents.erase(current.token);
    current.token = 0;
}

void WebView2Frames::commit(Current& current, ICoreWebView2Frame2* frame)
{
    retire(current);
    if (!frame)
        return;
    current.token = ++m_last_token;
    m_documents.emplace(current.token, frame);
}

void WebView2Frames::evaluate(uint64_t frame, std::wstring const& script)
{
    auto document = m_documents.find(frame);
    if (document == m_documents.end())
        return;
    // Held for the call: a script of the page might remove the frame meanwhile.
    auto held = document->second;
    held->ExecuteScript(script.c_str(), nullptr);
}

void WebView2Frames::clear()
{
    m_documents.clear();
    m_sink = nullptr;
}

} // namespace casement::platform
