#pragma once

// Completion and event handlers for the WebView2 engine. Each SDK handler
// interface has one Invoke method; ComHandler implements it with a function
// object, plus the reference counting of IUnknown.

#include "platform/win32/webview2/webview2_sdk.h"

#include <atomic>
#include <functional>
#include <utility>

namespace casement::platform {

// COM interfaces have no virtual destructor: Release() ends the object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
template<typename Interface, IID const& interface_id, typename... Arguments> class ComHandler final : public Interface {
public:
    using Function = std::function<HRESULT(Arguments...)>;

    // The handler starts with one reference, which the caller owns.
    static Interface* make(Function function) { return new ComHandler(std::move(function)); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, interface_id)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override { return m_function(std::forward<Arguments>(arguments)...); }

private:
    explicit ComHandler(Function function)
        : m_function(std::move(function))
    {
    }

    std::atomic<ULONG> m_references { 1 };
    Function m_function;
};
#pragma GCC diagnostic pop

// Hands a new handler to an engine call that takes its own reference, then
// lets go of ours.
template<typename Handler, typename Call> HRESULT with_handler(Handler* handler, Call call)
{
    HRESULT result = call(handler);
    handler->Release();
    return result;
}

using EnvironmentCreated = ComHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
    IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerCreated = ComHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
    IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using ScriptAdded = ComHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
    IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;
using ResourceRequested = ComHandler<ICoreWebView2WebResourceRequestedEventHandler, IID_ICoreWebView2WebResourceRequestedEventHandler,
    ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;
using MessageReceived = ComHandler<ICoreWebView2WebMessageReceivedEventHandler, IID_ICoreWebView2WebMessageReceivedEventHandler,
    ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>;
using ContentLoading = ComHandler<ICoreWebView2ContentLoadingEventHandler, IID_ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
    ICoreWebView2ContentLoadingEventArgs*>;
using DownloadStarting = ComHandler<ICoreWebView2DownloadStartingEventHandler, IID_ICoreWebView2DownloadStartingEventHandler,
    ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs*>;
using AcceleratorKeyPressed = ComHandler<ICoreWebView2AcceleratorKeyPressedEventHandler, IID_ICoreWebView2AcceleratorKeyPressedEventHandler,
    ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs*>;

} // namespace casement::platform
