#include "platform/win32/runtime_missing_dialog.h"
#include "platform/win32/error_dialog.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

namespace casement::platform {

namespace {

constexpr wchar_t dialog_title[] = L"Error";
constexpr wchar_t dialog_text[] = L"Could not find the WebView2 Runtime.\n"
                                  L"\n"
                                  L"Make sure it is installed or download it from "
                                  L"<a href=\"https://developer.microsoft.com/en-us/microsoft-edge/webview2/\">"
                                  L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/</a>\n"
                                  L"\n"
                                  L"You may have it installed on another user account, but it is not available for this one.";

HRESULT CALLBACK on_dialog_notification(HWND, UINT notification, WPARAM, LPARAM argument, LONG_PTR)
{
    if (notification == TDN_HYPERLINK_CLICKED) {
        SHELLEXECUTEINFOW info {};
        info.cbSize = sizeof(info);
        info.lpFile = reinterpret_cast<LPCWSTR>(argument);
        info.nShow = SW_SHOWNORMAL;
        ShellExecuteExW(&info);
    }
    // S_OK keeps the dialog open after a link click.
    return S_OK;
}

} // namespace

void show_runtime_missing_dialog()
{
    auto task_dialog = task_dialog_function();
    if (!task_dialog) {
        MessageBoxW(nullptr,
            L"Could not find the WebView2 Runtime.\n\nMake sure it is installed or download it from "
            L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/\n\n"
            L"You may have it installed on another user account, but it is not available for this one.",
            dialog_title, MB_OK | MB_ICONERROR);
        return;
    }
    TASKDIALOGCONFIG config {};
    config.cbSize = sizeof(config);
    config.hwndParent = nullptr;
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = dialog_title;
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = dialog_text;
    config.pfCallback = on_dialog_notification;
    task_dialog(&config, nullptr, nullptr, nullptr);
}

} // namespace casement::platform
