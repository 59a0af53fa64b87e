#include "platform/win32/webview2/webview2_environments.h"
#include "platform/win32/webview2/com_handler.h"
#include "platform/win32/webview2/environment_options.h"
#include "platform/win32/webview2/webview2_host.h"
#include "platform/win32/web_view_runtime.h"
#include "platform/win32/win32_text.h"

namespace casement::platform {

std::unique_ptr<WebViewHosts> WebViewHosts::create()
{
    return std::make_unique<WebView2Environments>(web_view_loader());
}

ErrorOr<std::unique_ptr<WebViewHost>> WebView2Environments::create_host(
    Win32Window& window, WindowConfig const& config, WebViewSetup const& setup)
{
    return std::unique_ptr<WebViewHost>(TRY(WebView2Host::create(*this, window, config, setup)));
}

void WebView2Environments::with_environment(
    std::optional<std::string> const& data_folder, std::string const& browser_arguments, Ready ready)
{
    for (auto const& shared : m_environments) {
        if (shared->data_folder != data_folder)
            continue;
        if (shared->result)
            ready(*shared->result, shared->environment.Get());
        else
            shared->waiting.push_back(std::move(ready));
        return;
    }
    auto shared = std::make_shared<Shared>();
    shared->data_folder = data_folder;
    shared->waiting.push_back(std::move(ready));
    m_environments.push_back(shared);
    HRESULT started = start_creating(shared, browser_arguments);
    if (FAILED(started)) {
        // The engine will not call back: tell the waiting web view now.
        shared->result = started;
        auto waiting = std::move(shared->waiting);
        for (auto& waiter : waiting)
            waiter(started, nullptr);
    }
}

void WebView2Environments::renew(std::optional<std::string> const& data_folder, ICoreWebView2Environment* environment)
{
    std::erase_if(m_environments, [&](auto const& shared) {
        return shared->data_folder == data_folder && shared->result && shared->environment.Get() == environment;
    });
}

HRESULT WebView2Environments::start_creating(std::shared_ptr<Shared> const& shared, std::string const& browser_arguments)
{
    using Create = HRESULT(STDAPICALLTYPE*)(
        PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
    auto create = m_loader
        ? reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(m_loader, "CreateCoreWebView2EnvironmentWithOptions")))
        : nullptr;
    if (!create)
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    std::optional<std::wstring> folder;
    if (shared->data_folder) {
        folder = utf8_to_wide(*shared->data_folder);
        if (!folder)
            return E_INVALIDARG;
    }
    auto arguments = utf8_to_wide(browser_arguments);
    if (!arguments)
        return E_INVALIDARG;
    auto* options = EnvironmentOptions::make(std::move(*arguments));
    std::weak_ptr<Shared> weak = shared;
    auto* created = EnvironmentCreated::make([weak](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
        auto created_for = weak.lock();
        if (!created_for)
            return S_OK;
        created_for->environment = environment;
        created_for->result = SUCCEEDED(result) && !environment ? E_UNEXPECTED : result;
        auto waiting = std::move(created_for->waiting);
        for (auto& waiter : waiting)
            waiter(*created_for->result, created_for->environment.Get());
        return S_OK;
    });
    // No browser folder of our own: the loader finds the runtime, honouring
    // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER and the channel variables.
    HRESULT result = create(nullptr, folder ? folder->c_str() : nullptr, options, created);
    created->Release();
    options->Release();
    return result;
}

} // namespace casement::platform
