#include "platform/win32/webview_runtime.h"

#include <windows.h>

#include <objbase.h>

namespace casement::platform {

bool webview_runtime_installed()
{
    using GetVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_executable_folder, LPWSTR* version);
    // The loader stays loaded: the web view is created through it later.
    HMODULE loader = LoadLibraryW(L"WebView2Loader.dll");
    if (!loader)
        return false;
    auto get_version = reinterpret_cast<GetVersion>(reinterpret_cast<void*>(GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
    if (!get_version)
        return false;
    LPWSTR version = nullptr;
    HRESULT result = get_version(nullptr, &version);
    bool found = SUCCEEDED(result) && version && *version;
    CoTaskMemFree(version);
    return found;
}

} // namespace casement::platform
