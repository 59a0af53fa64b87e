#include "platform/win32/web_view_host.h"

namespace casement::platform {

// A build without the WebView2 SDK: windows open without a web view.
std::unique_ptr<WebViewHosts> WebViewHosts::create()
{
    return nullptr;
}

} // namespace casement::platform
