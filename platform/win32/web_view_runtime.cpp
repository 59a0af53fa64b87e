#include "platform/win32/web_view_runtime.h"

#include <windows.h>

#include <objbase.h>

#include <string>
#include <vector>

namespace casement::platform {

namespace {

HMODULE load_loader()
{
    std::vector<wchar_t> path(MAX_PATH);
    while (path.size() <= 32768) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return nullptr;
        if (length < path.size()) {
            std::wstring folder(path.data(), length);
            folder.resize(folder.find_last_of(L"\\/") + 1);
            return LoadLibraryExW((folder + L"WebView2Loader.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
        path.resize(path.size() * 2);
    }
    return nullptr;
}

} // namespace

HMODULE web_view_loader()
{
    static HMODULE const loader = load_loader();
    return loader;
}

bool web_view_runtime_installed()
{
    using GetVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_executable_folder, LPWSTR * version);
    HMODULE loader = web_view_loader();
    if (!loader)
        return false;
    auto get_version
        = reinterpret_cast<GetVersion>(reinterpret_cast<void*>(GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
    if (!get_version)
        return false;
    LPWSTR version = nullptr;
    HRESULT result = get_version(nullptr, &version);
    bool found = SUCCEEDED(result) && version && *version;
    CoTaskMemFree(version);
    return found;
}

} // namespace casement::platform
