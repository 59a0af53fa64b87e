#include "platform/win32/webview2/environment_options.h"

#include <cstring>

namespace casement::platform {

HRESULT copy_for_engine(std::wstring const& text, LPWSTR* out)
{
    if (!out)
        return E_POINTER;
    size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*out)
        return E_OUTOFMEMORY;
    std::memcpy(*out, text.c_str(), bytes);
    return S_OK;
}

EnvironmentOptions* EnvironmentOptions::make(std::wstring browser_arguments)
{
    return new EnvironmentOptions(std::move(browser_arguments));
}

HRESULT EnvironmentOptions::QueryInterface(REFIID id, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ICoreWebView2EnvironmentOptions)) {
        *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG EnvironmentOptions::AddRef()
{
    return ++m_references;
}

ULONG EnvironmentOptions::Release()
{
    ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value)
{
    return copy_for_engine(m_browser_arguments, value);
}

HRESULT EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value)
{
    m_browser_arguments = value ? value : L"";
    return S_OK;
}

HRESULT EnvironmentOptions::get_Language(LPWSTR* value)
{
    return copy_for_engine(m_language, value);
}

HRESULT EnvironmentOptions::put_Language(LPCWSTR value)
{
    m_language = value ? value : L"";
    return S_OK;
}

HRESULT EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value)
{
    return copy_for_engine(m_target_version, value);
}

HRESULT EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value)
{
    m_target_version = value ? value : L"";
    return S_OK;
}

HRESULT EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow)
{
    if (!allow)
        return E_POINTER;
    *allow = m_single_sign_on;
    return S_OK;
}

HRESULT EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow)
{
    m_single_sign_on = allow;
    return S_OK;
}

} // namespace casement::platform
