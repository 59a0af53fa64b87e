#pragma once

#include "platform/win32/webview2/webview2_sdk.h"
#include "platform/win32/web_view_host.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace casement::platform {

// The WebView2 engine environments of one backend, one per data folder,
// created through Microsoft's loader (which honours the standard WebView2
// environment variables), and the web views made in them.
class WebView2Environments final : public WebViewHosts {
public:
    explicit WebView2Environments(HMODULE loader)
        : m_loader(loader)
    {
    }

    ErrorOr<std::unique_ptr<WebViewHost>> create_host(Win32Window&, WindowConfig const&, WebViewSetup const&) override;

    // Calls `ready` on the main thread once the environment of `data_folder`
    // exists (with the engine's result), creating it with `browser_arguments`
    // when it is the first web view of that folder.
    using Ready = std::function<void(HRESULT, ICoreWebView2Environment*)>;
    void with_environment(std::optional<std::string> const& data_folder, std::string const& browser_arguments, Ready ready);
    // Forgets `environment` of `data_folder`, so that the next web view of
    // that folder starts from a new one (the runtime it ran may have been
    // updated away).
    void renew(std::optional<std::string> const& data_folder, ICoreWebView2Environment* environment);

private:
    struct Shared {
        std::optional<std::string> data_folder;
        ComPtr<ICoreWebView2Environment> environment;
        std::optional<HRESULT> result;
        std::vector<Ready> waiting;
    };
    HRESULT start_creating(std::shared_ptr<Shared> const&, std::string const& browser_arguments);

    HMODULE m_loader;
    std::vector<std::shared_ptr<Shared>> m_environments;
};

} // namespace casement::platform
