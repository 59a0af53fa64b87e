#pragma once

#include "platform/win32/webview2/webview2_sdk.h"

#include <atomic>
#include <string>

namespace casement::platform {

// What an engine environment is created with: the browser arguments, and
// the engine version this program was built against. Language and single
// sign-on keep the engine's defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions {
public:
    // Starts with one reference, which the caller owns.
    static EnvironmentOptions* make(std::wstring browser_arguments);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;

private:
    explicit EnvironmentOptions(std::wstring browser_arguments)
        : m_browser_arguments(std::move(browser_arguments))
    {
    }

    std::atomic<ULONG> m_references { 1 };
    std::wstring m_browser_arguments;
    std::wstring m_language;
    std::wstring m_target_version { CASEMENT_WEBVIEW2_TARGET_VERSION };
    BOOL m_single_sign_on { FALSE };
};
#pragma GCC diagnostic pop

// A copy of `text` that the engine frees with CoTaskMemFree.
HRESULT copy_for_engine(std::wstring const& text, LPWSTR* out);

} // namespace casement::platform
